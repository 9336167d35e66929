// private_display.h - an X server of the test's own (Xvfb), so that runs of
// the program can go on side by side without sharing a screen or the
// keyboard focus.
#ifndef TVLO_TESTS_E2E_PRIVATE_DISPLAY_H
#define TVLO_TESTS_E2E_PRIVATE_DISPLAY_H

#include <sys/types.h>

#include <string>

class PrivateDisplay {
public:
    // Starts the server on a free display number with a screen of this
    // size ("WIDTHxHEIGHTxDEPTH") and hands it out once a client has
    // connected to it; throws std::runtime_error, naming what went wrong,
    // when it does not come up.
    explicit PrivateDisplay(const std::string& screen = "1600x1200x24");
    // Ends the server.
    ~PrivateDisplay();
    // Ends the server now, as when the X server of a desktop goes away.
    void End();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // The value of DISPLAY for it: ":N".
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

#endif // TVLO_TESTS_E2E_PRIVATE_DISPLAY_H
