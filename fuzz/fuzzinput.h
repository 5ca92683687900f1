#pragma once

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: the application object the program reads pages under (the
// plain-text helpers' text document needs a GUI application; `kivano --extract` starts one
// offscreen too) and the input as a page's bytes, without a copy.

inline void startFuzzApplication() {
    static int argc = 1;
    static char name[] = "kivano-fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

inline QByteArray pageBytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A broken promise of a reader is a finding like a crash.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "kivano fuzz: %s\n", what);
        std::abort();
    }
}
