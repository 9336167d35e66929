// gui_bench_session.h - the GUI library and Google Benchmark started for a
// benchmark that runs the program's windows, and shut down again.
#ifndef TVLO_BENCH_GUI_BENCH_SESSION_H
#define TVLO_BENCH_GUI_BENCH_SESSION_H

class GuiBenchSession {
public:
    // Takes Google Benchmark's arguments out of argc/argv, then starts the
    // GUI library; name is the benchmark's, for the message without display.
    GuiBenchSession(int& argc, char** argv, const char* name);
    ~GuiBenchSession();
    GuiBenchSession(const GuiBenchSession&) = delete;
    GuiBenchSession& operator=(const GuiBenchSession&) = delete;

    // False when the GUI library could not start (no display).
    bool Started() const { return m_started; }

private:
    bool m_started;
};

#endif // TVLO_BENCH_GUI_BENCH_SESSION_H
