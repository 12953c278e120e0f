// Injected at document creation, after qwebchannel.js, before any page
// script: window.quorvelHost.callHandler(name, ...args) returns a promise of
// the host handler's reply. Calls made before the channel is connected are
// queued and sent in order once it is.
(function () {
    "use strict";
    if (window.quorvelHost)
        return;
    var host = null;
    var queue = [];
    var waiting = {};
    var nextId = 1;

    function send(entry) {
        var id = nextId++;
        waiting[id] = entry.resolve;
        host.call(entry.name, entry.args, id);
    }

    window.quorvelHost = {
        callHandler: function (name) {
            var args = Array.prototype.slice.call(arguments, 1);
            return new Promise(function (resolve) {
                var entry = { name: String(name), args: args, resolve: resolve };
                if (host)
                    send(entry);
                else
                    queue.push(entry);
            });
        }
    };

    function connect() {
        if (typeof qt === "undefined" || !qt.webChannelTransport) {
            setTimeout(connect, 10);
            return;
        }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            host = channel.objects.quorvelHost;
            host.replied.connect(function (id, result) {
                var resolve = waiting[id];
                delete waiting[id];
                if (resolve)
                    resolve(result);
            });
            var pending = queue;
            queue = [];
            pending.forEach(send);
        });
    }
    connect();
})();
