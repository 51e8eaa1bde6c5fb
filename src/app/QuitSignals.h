#pragma once

// Quitting on a signal as on the window's close button. SIGTERM (a logout, a service manager),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal going away) would otherwise end the
// process at once, losing what was typed since the last save; here they ask the application to
// quit on the message thread once the input the display had sent before has been handled, and the
// teardown then saves the session as it does after the window is closed.

namespace tonekiln
{
class QuitSignals
{
public:
    /** Catches the three signals from now on. Message thread, once per process. */
    QuitSignals();

    /** Gives the signals back their default action. */
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    int readEnd = -1, writeEnd = -1;
};

/** Handles the display input already sent to the program, then asks the running application to quit. */
void quitAfterPendingInput();
} // namespace tonekiln
