#pragma once

// What the web engine needs from the process before the application object
// exists. Platform differences stay in here.
class WebViewPlatform {
public:
    WebViewPlatform() = delete;

    // Call first thing in main, before QGuiApplication: media may play
    // without a user gesture, Chromium's sandbox is switched off only when
    // the process runs as root (where it cannot start), and Qt WebEngine is
    // initialised.
    static void prepareProcess();

    // POSIX effective user 0; never on Windows.
    static bool runsAsRoot();
};
