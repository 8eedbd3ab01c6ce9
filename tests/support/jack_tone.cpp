// A JACK client for the end-to-end tests: plays a sine into one port of
// another client, so that the program records a signal we know exactly.
//
//   quillarn_jack_tone FREQUENCY PEAK DESTINATION [WAIT_SECONDS [SERVER_PID STOP_MS]]
//       Plays a sine of FREQUENCY Hz and PEAK amplitude, and connects it to
//       the port DESTINATION (e.g. "Quillarn:inport 0") within a few
//       milliseconds of that port showing, waiting WAIT_SECONDS (30 by
//       default) for it. With SERVER_PID, it freezes that process (SIGSTOP)
//       STOP_MS milliseconds after the connection, as a server that hangs in
//       the first moments of sound. Runs until SIGTERM or SIGINT, or until
//       the server ends.
//   quillarn_jack_tone --probe
//       Exits 0 if a JACK server answers, 1 if none does.
//
// The server is the one libjack picks: JACK_DEFAULT_SERVER names it. The
// client never starts a server of its own, so a test that ended its server
// keeps it ended.

#include <jack/jack.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Set up before the client is activated; from then on only the process
// thread touches it, to advance the phase.
struct Tone {
    double phase = 0.0;
    double step = 0.0; // radians per sample
    float peak = 0.0f;
    jack_port_t* port = nullptr;
};

// Set by libjack's own thread when the server drops the client.
std::atomic<bool> gServerGone{false};

int process(jack_nframes_t frames, void* arg) {
    auto* tone = static_cast<Tone*>(arg);
    auto* out = static_cast<jack_default_audio_sample_t*>(jack_port_get_buffer(tone->port, frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
        out[i] = tone->peak * static_cast<float>(std::sin(tone->phase));
        // Wrapping keeps the phase small, so that hours of playing lose no
        // precision.
        tone->phase = std::fmod(tone->phase + tone->step, kTwoPi);
    }
    return 0;
}

void serverGone(void* /*arg*/) {
    gServerGone = true;
}

// libjack's error lines while the connection is being tried; only the main
// thread makes calls that report errors then.
std::array<char, 256> gLastJackError{};

void keepLastJackError(const char* message) {
    std::snprintf(gLastJackError.data(), gLastJackError.size(), "%s", message);
}

void printJackError(const char* message) {
    std::fprintf(stderr, "%s\n", message);
}

// Owns the connection to the server.
class Client {
public:
    explicit Client(const char* name) {
        jack_status_t status{};
        handle_ = jack_client_open(name, JackNoStartServer, &status);
    }
    ~Client() {
        if (handle_ != nullptr) {
            jack_client_close(handle_);
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    jack_client_t* get() const { return handle_; }

private:
    jack_client_t* handle_ = nullptr;
};

bool parseNumber(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && std::isfinite(value);
}

int usage() {
    std::fprintf(stderr, "usage: quillarn_jack_tone FREQUENCY PEAK DESTINATION "
                         "[WAIT_SECONDS [SERVER_PID STOP_MS]]\n"
                         "       quillarn_jack_tone --probe\n");
    return 2;
}

// Waits up to `seconds` for SIGTERM or SIGINT, which the caller has blocked;
// true if one came.
bool stopSignalWithin(const sigset_t& stops, double seconds) {
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    return sigtimedwait(&stops, nullptr, &wait) > 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 2 && first == "--probe") {
        Client probe("quillarn_probe");
        return probe.get() != nullptr ? 0 : 1;
    }
    if (argc != 4 && argc != 5 && argc != 7) {
        return usage();
    }
    double frequency = 0.0;
    double peak = 0.0;
    double waitSeconds = 30.0;
    double serverPid = 0.0;
    double stopMs = 0.0;
    if (!parseNumber(argv[1], frequency) || frequency <= 0.0 || !parseNumber(argv[2], peak) ||
        peak < 0.0 || peak > 1.0 || (argc >= 5 && !parseNumber(argv[4], waitSeconds))) {
        return usage();
    }
    if (argc == 7 &&
        (!parseNumber(argv[5], serverPid) || serverPid < 2.0 ||
         serverPid != std::floor(serverPid) || !parseNumber(argv[6], stopMs) || stopMs < 0.0)) {
        return usage();
    }
    const char* destination = argv[3];

    // Blocked before libjack starts its threads, so that they inherit the
    // mask and the stop signals reach only the wait below.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // libjack writes to the server's socket; a server that just ended must
    // end this client through the shutdown callback, not through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    Client client("quillarn_tone");
    if (client.get() == nullptr) {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        std::fprintf(stderr,
                     "quillarn_jack_tone: no JACK server answers (JACK_DEFAULT_SERVER=%s)\n",
                     server != nullptr ? server : "unset");
        return 1;
    }
    Tone tone;
    tone.step = kTwoPi * frequency / static_cast<double>(jack_get_sample_rate(client.get()));
    tone.peak = static_cast<float>(peak);
    tone.port =
        jack_port_register(client.get(), "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (tone.port == nullptr) {
        std::fprintf(stderr, "quillarn_jack_tone: could not register an output port\n");
        return 1;
    }
    jack_set_process_callback(client.get(), process, &tone);
    jack_on_shutdown(client.get(), serverGone, nullptr);
    if (jack_activate(client.get()) != 0) {
        std::fprintf(stderr, "quillarn_jack_tone: could not activate the client\n");
        return 1;
    }

    // The other client registers its port a moment after it starts, and
    // its port takes connections only once that client is active, a moment
    // later again: until then every try fails, and libjack's complaint about
    // each is kept quiet.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(waitSeconds);
    jack_set_error_function(keepLastJackError);
    for (;;) {
        if (jack_port_by_name(client.get(), destination) != nullptr) {
            const int connected =
                jack_connect(client.get(), jack_port_name(tone.port), destination);
            if (connected == 0 || connected == EEXIST) {
                break;
            }
        }
        if (gServerGone) {
            std::fprintf(stderr, "quillarn_jack_tone: the JACK server ended\n");
            return 1;
        }
        if (Clock::now() >= deadline) {
            std::fprintf(stderr,
                         "quillarn_jack_tone: could not connect to \"%s\" within %g s (%s)\n",
                         destination, waitSeconds,
                         gLastJackError[0] != '\0' ? gLastJackError.data() : "no such port");
            return 1;
        }
        // The program's first blocks come right after its port shows.
        if (stopSignalWithin(stops, 0.002)) {
            return 0;
        }
    }
    jack_set_error_function(printJackError);
    std::fprintf(stderr, "quillarn_jack_tone: playing %g Hz at peak %g into \"%s\"\n", frequency,
                 peak, destination);
    if (serverPid > 0.0) {
        const auto pid = static_cast<pid_t>(serverPid);
        if (stopSignalWithin(stops, stopMs / 1000.0)) {
            return 0;
        }
        if (kill(pid, SIGSTOP) != 0) {
            std::fprintf(stderr, "quillarn_jack_tone: could not freeze process %d\n",
                         static_cast<int>(pid));
            return 1;
        }
        std::fprintf(stderr, "quillarn_jack_tone: froze process %d %g ms after connecting\n",
                     static_cast<int>(pid), stopMs);
    }

    while (!stopSignalWithin(stops, 0.2)) {
        if (gServerGone) {
            std::fprintf(stderr, "quillarn_jack_tone: the JACK server ended\n");
            return 1;
        }
    }
    return 0;
}
