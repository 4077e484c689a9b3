/*
 * Turns termination, interrupt and hangup signals into calls of OnSignal on the thread running the
 * event loop, through a connected local socket pair. Install creates the pair and publishes its
 * first end in g_writeFd for the handler. It then watches the second end with a socket notifier
 * and sets the handler for each signal in kSignals. The handler writes one byte per signal;
 * ReadPipe drains the other end and raises OnSignal once per byte. The destructor restores default
 * dispositions and resets g_writeFd to -1 before closing the pair.
 */
#include "uSignalPipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dd {

namespace {

// The signals Install handles and the destructor resets; a signal added here is covered by both.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end, for the handler; -1 while no pipe is installed.
volatile sig_atomic_t g_writeFd = -1;

extern "C" void OnProcessSignal(int signalNumber)
{
    // write can change errno; saving and restoring it leaves the interrupted code's errno as it
    // was.
    const int saved = errno;
    // Read once into a local, so the test and the write use the same value.
    const int fd = g_writeFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe drops the byte: the window is closing already.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TSignalPipe::TSignalPipe(QObject *parent) : QObject(parent) {}

TSignalPipe::~TSignalPipe()
{
    if (m_installed) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (int s : kSignals)
            ::sigaction(s, &action, nullptr);
        g_writeFd = -1;
    }
    m_notifier.reset();
    for (int &fd : m_fds)
        if (fd >= 0)
            ::close(fd), fd = -1;
}

bool TSignalPipe::Install()
{
    if (m_installed)
        return true;
    // Non-blocking ends keep the handler's write from blocking on a full buffer and let ReadPipe's
    // loop stop once the buffer is empty; close-on-exec keeps both ends out of child processes.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_fds) != 0) {
        std::fprintf(stderr, "DoDidove: no signal pipe: %s\n", std::strerror(errno));
        return false;
    }
    // Published before any handler is set, so a signal arriving during the loop below already has
    // an end to write to.
    g_writeFd = m_fds[0];
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { ReadPipe(); });

    struct sigaction action {};
    action.sa_handler = OnProcessSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by one of these signals resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) {
        if (::sigaction(s, &action, nullptr) != 0) {
            std::fprintf(stderr, "DoDidove: cannot handle signal %d: %s\n", s, std::strerror(errno));
            return false;
        }
    }
    m_installed = true;
    return true;
}

void TSignalPipe::ReadPipe()
{
    unsigned char bytes[16];
    for (;;) {
        // Reads up to 16 bytes per call and loops until read returns 0 or -1, which on the
        // non-blocking end means the buffer is empty.
        const ssize_t n = ::read(m_fds[1], bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            if (OnSignal)
                OnSignal(bytes[i]);
    }
}

} // namespace dd
