// The two things of the desktop the kitchen board needs and a test must
// control: the periodic reload timer and the alert sound. The program uses a
// QTimer and the system bell; tests fire the ticks themselves and count the
// sounds.
#pragma once

#include "core/repeating_timer.h"

#include <chrono>
#include <functional>

// The periodic reload.
using PollTimer = RepeatingTimer;
using QtPollTimer = QtRepeatingTimer;
using ManualPollTimer = ManualRepeatingTimer;

class AlertSound {
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;
};

// The desktop's alert: the system bell.
class SystemAlertSound : public AlertSound {
public:
    void play() override;
};

class RecordingAlertSound : public AlertSound {
public:
    void play() override { ++plays; }
    int plays = 0;
};
