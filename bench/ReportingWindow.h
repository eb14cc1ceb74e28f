#pragma once

#include "transfer/Unattended.h"

#include <cstdio>

// A benchmark's run with nobody at the window, that says why it failed: its
// figures would not count.
class ReportingWindow : public NoWindow {
public:
    void messageBox(const QString& text, const QString&, Icon) override
    {
        std::fprintf(stderr, "run failed: %s\n", text.toUtf8().constData());
    }
};
