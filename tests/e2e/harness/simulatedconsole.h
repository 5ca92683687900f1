#pragma once

#include "consolesimulator.h"

namespace e2e {

class KivanoProcess;

// The provider's console for `kivano` on a prepared profile: the simulator runs inside the test
// program (its answers need the test program's event loop, so cases wait with QTRY_* or
// QTest::qWaitFor), and the profile points every server address at it.
class SimulatedConsole {
public:
    SimulatedConsole();

    ConsoleSimulator& simulator() { return sim; }
    bool isRunning() const { return started; }

    // Server addresses, the first-launch notice marked as sent and, with `identity`, the demo
    // account as the only and current console account.
    void prepare(KivanoProcess& program, bool identity = true);

private:
    ConsoleSimulator sim;
    bool started = false;
};

} // namespace e2e
