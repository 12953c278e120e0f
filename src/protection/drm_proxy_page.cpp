/*
 * Builds the player page that the stream proxy serves as one UTF-8 document. It fills the manifest
 * address and a key block into a fixed HTML template that loads Shaka Player's UI from the proxy.
 * Inside the page, the script waits for the library, configures the player, and loads the
 * manifest. It reports the first frame, the current variant and the subtitle text to the host's
 * handlers. When there are key pairs, the key block configures ClearKey and filters the player's
 * network requests.
 */
#include "drm_proxy_page.h"

#include <QStringList>

namespace {

// %1: the manifest address; %2: the key block.
constexpr char kTemplate[] = R"HTML(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title>Video Player</title>
<style>
  /* Before anything loads: no white flash. */
  html, body {
    margin: 0 !important;
    padding: 0 !important;
    width: 100%;
    height: 100%;
    overflow: hidden;
    background: #000 !important;
  }
</style>
<link rel="stylesheet" href="/controls.css">
<style>
  * { box-sizing: border-box; }
  #videoContainer, video {
    width: 100%;
    height: 100%;
  }
  video {
    object-fit: contain;
    background: #000;
  }
  .shaka-controls-container { display: none !important; }
</style>
</head>
<body>
<div id="videoContainer" data-shaka-player-container>
  <video id="video" data-shaka-player autoplay playsinline></video>
</div>
<script src="/shaka-player.ui.js"></script>
<script>
  let player = null;
  let ui = null;
  const manifestUri = '%1';

  window.addEventListener('error', function (event) {
    console.error('Script error:', event.message, event.filename, event.lineno, event.colno);
    return false;
  });

  // The host's handlers, when the host has put its bridge into the page.
  function callHost(name, argument) {
    const host = window.quorvelHost;
    if (host && typeof host.callHandler === 'function') {
      try {
        host.callHandler(name, argument);
      } catch (error) {
        console.error('Host handler ' + name + ' failed:', error);
      }
    }
  }

  const errorCategories = {
    1: 'NETWORK', 2: 'TEXT', 3: 'MEDIA', 4: 'MANIFEST', 5: 'STREAMING',
    6: 'DRM', 7: 'PLAYER', 9: 'STORAGE', 10: 'CAST', 11: 'ADS'
  };

  function logPlayerError(error) {
    if (!error) {
      console.error('Player error (no details)');
      return;
    }
    const category = Math.floor(error.code / 1000);
    console.error('Player error: code ' + error.code + ', category ' + category + ' (' +
        (errorCategories[category] || 'UNKNOWN') + '), severity ' + error.severity);
    console.error('Player error data:', JSON.stringify(error.data));
    if (error.message) console.error('Player error message:', error.message);
    if (error.stack) console.error(error.stack);
  }

  function sleep(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  function sendVariant() {
    if (!player) return;
    const stats = player.getStats();
    const height = Number.isFinite(stats.height) ? stats.height : null;
    callHost('sendVariantChange', {
      videoHeight: height,
      isAbrEnabled: player.getConfiguration().abr.enabled === true
    });
  }

  async function initPlayer() {
    try {
      let retries = 0;
      while (!window.shaka && retries < 50) {
        await sleep(100);
        retries++;
      }
      if (!window.shaka) {
        console.error('Shaka Player did not load');
        return;
      }

      const video = document.getElementById('video');
      ui = video['ui'];
      if (!ui) {
        console.error('No Shaka Player UI instance');
        return;
      }
      const controls = ui.getControls();
      player = controls.getPlayer();

%2

      ui.configure({
        controlPanelElements: ['play_pause', 'time_and_duration', 'spacer', 'mute', 'volume',
                               'fullscreen', 'overflow_menu'],
        overflowMenuButtons: ['captions', 'quality', 'language', 'picture_in_picture', 'playback_rate'],
        addSeekBar: true,
        addBigPlayButton: true,
        doubleClickForFullscreen: true
      });

      // Text goes into the page's own container, which the watcher below reads; the player would
      // otherwise hand it to the video element's native captions, out of the application's reach.
      player.configure('textDisplayFactory', function (p) { return new shaka.text.UITextDisplayer(p); });

      player.addEventListener('error', function (event) { logPlayerError(event.detail); });
      controls.addEventListener('error', function (event) {
        console.error('UI error:', event.detail);
        logPlayerError(event.detail);
      });

      await player.load(manifestUri);
      console.log('Manifest loaded');

      if (video.readyState >= 2) {
        callHost('onFirstFrame', {});
      } else {
        video.addEventListener('loadeddata', function () { callHost('onFirstFrame', {}); }, { once: true });
      }

      // Shaka Player 5 shows a text track by selecting it; older versions had a visibility switch.
      if (typeof player.setTextTrackVisibility === 'function') {
        player.setTextTrackVisibility(true);
      } else {
        const textTracks = player.getTextTracks();
        const shown = textTracks.find(function (t) { return t.active; }) || textTracks[0];
        if (shown) {
          // Selecting the track that already streams leaves it hidden; take it afresh.
          if (shown.active) player.selectTextTrack(null);
          player.selectTextTrack(shown);
        }
      }

      // The text container only joins the page once a text track becomes visible, which can be
      // well after loading; keep looking until it is there.
      function watchSubtitles() {
        const container = document.querySelector('.shaka-text-container');
        if (!container) {
          setTimeout(watchSubtitles, 250);
          return;
        }
        let lastSent = null;
        function sendTexts() {
          const texts = [];
          // Turning subtitles off detaches the container with its last line still inside.
          if (container.isConnected) {
            container.querySelectorAll('span').forEach(function (span) {
              const image = span.style.backgroundImage;
              if (image && image !== 'none') {
                span.style.visibility = 'visible';
                return;
              }
              const text = span.textContent.trim();
              if (text) {
                span.style.visibility = 'hidden';
                if (texts.indexOf(text) < 0) texts.push(text);
              }
            });
          }
          // The display redraws the same line many times; the application needs each change once.
          const key = JSON.stringify(texts);
          if (key === lastSent) return;
          lastSent = key;
          callHost('HostSubtitleChannel', {
            type: texts.length > 0 ? 'textCues' : 'clear',
            cues: texts.map(function (text) { return { text: text }; })
          });
        }
        new MutationObserver(sendTexts)
            .observe(container, { childList: true, subtree: true, characterData: true });
        new MutationObserver(sendTexts).observe(document.getElementById('videoContainer'), { childList: true });
      }
      setTimeout(watchSubtitles, 50);

      player.addEventListener('variantchanged', sendVariant);
      setInterval(function () {
        if (!player) return;
        const height = player.getStats().height;
        if (player.getConfiguration().abr.enabled && height > 0) sendVariant();
      }, 1000);
    } catch (error) {
      console.error('Player initialisation failed:', error);
      if (error && error.code !== undefined) logPlayerError(error);
      else if (error && error.stack) console.error(error.stack);
    }
  }

  document.addEventListener('shaka-ui-loaded', initPlayer);
  document.addEventListener('shaka-ui-load-failed', function (event) {
    console.error('Shaka Player UI failed to load:', event.detail);
  });

  window.addEventListener('beforeunload', function () {
    if (player) player.destroy();
  });
</script>
</body>
</html>
)HTML";

// Inserted into initPlayer before the UI is configured and before the manifest loads, so both the
// keys and the filters apply from the first request. The request filter forces GET, adds a fixed
// Accept list and turns off cross-site credentials. For example, "?x&y=2" becomes "?x=&y=2". The
// response filter logs each status, and for 3xx replies it also logs the headers.
constexpr char kKeyBlockTemplate[] = R"JS(      player.configure({
        drm: {
          clearKeys: {
%1
          }
        }
      });

      player.getNetworkingEngine().registerRequestFilter(function (type, request) {
        // A query parameter without "=" gets an empty value (a&b=1 -> a=&b=1).
        request.uris = request.uris.map(function (uri) {
          return uri.replace(/([&?])([^=&]+)(?=&|$)/g, function (match, separator, name) {
            return name.indexOf('=') < 0 && name !== '' ? separator + name + '=' : match;
          });
        });
        request.allowCrossSiteCredentials = false;
        request.headers['Accept'] =
            'application/dash+xml,video/mp4,video/mp2t,text/plain,application/x-mpegURL,application/mp4,*/*';
        request.method = 'GET';
      });
      player.getNetworkingEngine().registerResponseFilter(function (type, response) {
        console.log('Response: HTTP ' + response.status + ' ' + response.uri);
        if (response.status >= 300 && response.status < 400) console.log(JSON.stringify(response.headers));
      });)JS";

} // namespace

QString DrmProxyPage::singleQuoted(const QString& text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Quotes, backslashes, '<', '%' and line breaks are all escaped, so nothing in the text
        // can close the string or the script element, or leave a '%' for the argument
        // substitution.
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (plain)
            out.append(c);
        else
            out.append(QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')));
    }
    out.append(u'\'');
    return out;
}

// The address uses "localhost" and the proxy's port, so the page's requests carry the Host header
// that the proxy's host check accepts. Each pair becomes a line such as 'kid': 'key' inside the
// clearKeys object, and the lines are joined with commas. An empty or absent pair list leaves a
// comment instead, so the player loads with no ClearKey configuration.
QByteArray DrmProxyPage::html(int port, const std::optional<ClearKeyParser::KeyPairs>& pairs) {
    const QString manifestUri = QStringLiteral("http://localhost:%1/index.mpd").arg(port);
    QString keyBlock;
    if (pairs && !pairs->isEmpty()) {
        QStringList entries;
        for (const auto& pair : *pairs)
            entries.append(QStringLiteral("            ") + singleQuoted(pair.value(QStringLiteral("kid"))) +
                           QStringLiteral(": ") + singleQuoted(pair.value(QStringLiteral("key"))));
        keyBlock = QString::fromUtf8(kKeyBlockTemplate).arg(entries.join(QStringLiteral(",\n")));
    } else {
        keyBlock = QStringLiteral("      // Invalid DRM key format");
    }
    // Both placeholders are filled in a single pass, so a '%' inside the address or the key block
    // is never taken as a further placeholder. Inside the page, initPlayer polls up to 50 times at
    // 100 ms intervals for the library. A player error code is split into a category by dividing
    // by 1000; for example, 6007 gives category 6, DRM.
    return QString::fromUtf8(kTemplate).arg(manifestUri, keyBlock).toUtf8();
}
