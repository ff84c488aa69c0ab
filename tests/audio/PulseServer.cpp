#include "PulseServer.h"

#include "SignalMeasure.h"

#include "protocol/AudioFormat.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orvane::testing {

namespace {

// Null until SetUp() runs, so instance() must not be called before then, for example from a static
// initialiser.
PulseServer *server = nullptr;

// Runs during static initialisation, so the environment is in place before main() starts the
// tests. Googletest takes ownership of the object, which must not be deleted here.
[[maybe_unused]] auto *registered = ::testing::AddGlobalTestEnvironment(new PulseServer);

// norewinds: a sink that rewinds to mix in a new stream sooner re-renders audio its monitor has
// already delivered, so the monitor would miss a stream's first milliseconds.
const char *script = R"(load-module module-native-protocol-unix socket=%SOCKET% auth-anonymous=1
load-module module-null-sink sink_name=radio norewinds=1 format=float32le rate=%RATE% channels=1 sink_properties=device.description="USB\ Audio\ CODEC"
load-module module-null-sink sink_name=speaker norewinds=1 format=float32le rate=%RATE% channels=1 sink_properties=device.description=Speaker
load-module module-remap-source source_name=radio_in master=radio.monitor format=float32le rate=%RATE% channels=1 source_properties=device.description="USB\ Audio\ CODEC\ Input"
load-module module-null-sink sink_name=mic norewinds=1 format=float32le rate=%RATE% channels=1 sink_properties=device.description=MicFeed
load-module module-remap-source source_name=microphone master=mic.monitor format=float32le rate=%RATE% channels=1 source_properties=device.description=Microphone
set-default-sink speaker
set-default-source microphone
)";

// Connects instead of looking for the file, since a socket file can exist without a server
// listening on it.
bool socketAccepts(const std::filesystem::path &path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

std::unique_ptr<pa_simple, void (*)(pa_simple *)> openSimple(pa_stream_direction_t direction,
                                                             const std::string &device,
                                                             std::uint32_t fragmentBytes) {
    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, audioSampleRate, 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // Playback keeps 100 ms queued, so that a test's writer thread that is scheduled late does
    // not leave a gap in what it plays; records get fragments of `fragmentBytes`.
    attributes.tlength = audioSamplesIn(100) * sizeof(float);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = fragmentBytes;
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "Orvane test", direction, device.c_str(), "test",
                                      &format, nullptr, &attributes, &error);
    if (!stream)
        throw std::runtime_error(std::string("pa_simple_new: ") + pa_strerror(error));
    return {stream, &pa_simple_free};
}

} // namespace

PulseServer &PulseServer::instance() {
    return *server;
}

void PulseServer::SetUp() {
    server = this;
    char pattern[] = "/tmp/orvane-pulse-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(directory_ / "run");
    std::filesystem::create_directories(directory_ / "home");
    const auto socket = directory_ / "native";
    std::string text = script;
    text.replace(text.find("%SOCKET%"), 8, socket.string());
    for (auto at = text.find("%RATE%"); at != std::string::npos; at = text.find("%RATE%", at))
        text.replace(at, 6, std::to_string(audioSampleRate));
    std::ofstream(directory_ / "server.pa") << text;

    // The whole test process, and the server it starts, live in the temporary directory.
    ::setenv("XDG_RUNTIME_DIR", (directory_ / "run").c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (directory_ / "run").c_str(), 1);
    ::setenv("HOME", (directory_ / "home").c_str(), 1);
    address_ = "unix:" + socket.string();
    ::setenv("PULSE_SERVER", address_.c_str(), 1);
    start();
}

void PulseServer::start() {
    const auto socket = directory_ / "native";
    const std::string scriptPath = (directory_ / "server.pa").string();
    const std::string logPath = (directory_ / "server.log").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::freopen(logPath.c_str(), "w", stderr);
        // No real-time threads: run as root the server gives its sinks' threads SCHED_RR and
        // priority-inheriting locks, and on a loaded machine a lock among them failed glibc's
        // owner-died check and aborted the server in the middle of a test (about one run in a
        // dozen with every core busy; none in 30 without).
        ::execlp("pulseaudio", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
                 "--disable-shm=false", "--system=false", "--disallow-exit", "--use-pid-file=false",
                 "--realtime=no", "--high-priority=no", "--log-target=stderr", "-n", "-F",
                 scriptPath.c_str(), static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    ASSERT_GT(pid_, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!socketAccepts(socket)) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "pulseaudio exited; see " << logPath;
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "pulseaudio did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::future<void>> running;
    for (const char *monitor : {"radio.monitor", "speaker.monitor", "mic.monitor"})
        running.push_back(keepLatencyLow(monitor));
    for (auto &keeper : running)
        keeper.wait();
}

// A null sink left alone renders in 2 s blocks, and only picks up a stream's wish for low
// latency when its current block ends. A reader on each monitor asking for 10 ms fragments keeps
// every sink at low latency for the whole run, so that no test waits for a block to end. The
// future is ready once the reader has its first block.
std::future<void> PulseServer::keepLatencyLow(const std::string &source) {
    std::promise<void> running;
    auto isRunning = running.get_future();
    keepers_.emplace_back([this, source, running = std::move(running)]() mutable {
        std::unique_ptr<pa_simple, void (*)(pa_simple *)> stream(nullptr, &pa_simple_free);
        try {
            stream = openSimple(PA_STREAM_RECORD, source, audioSamplesIn(10) * sizeof(float));
        } catch (const std::exception &) {
            running.set_value();
            return;
        }
        std::vector<float> block(audioSamplesIn(10));
        int error = 0;
        bool first = true;
        while (!isStopping_ && pa_simple_read(stream.get(), block.data(),
                                              block.size() * sizeof(float), &error) >= 0) {
            if (std::exchange(first, false))
                running.set_value();
        }
        if (first)
            running.set_value();
    });
    return isRunning;
}

void PulseServer::stop() {
    // The keepers leave while the server is still there: each read ends within 10 ms, and a
    // client whose server dies under it can hang in libpulse's own teardown (its main loop waits
    // for shared memory the dead server will never release, while the client's free waits for
    // that loop). A keeper of a server that has already ended finds its read failing.
    isStopping_ = true;
    for (auto &keeper : keepers_)
        keeper.join();
    keepers_.clear();
    if (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = WIFSIGNALED(status)
                         ? "it had been killed by signal " + std::to_string(WTERMSIG(status))
                         : "it had exited with status " + std::to_string(WEXITSTATUS(status));
        } else {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    isStopping_ = false;
}

void PulseServer::freezeFor(std::chrono::milliseconds duration) {
    ::kill(pid_, SIGSTOP);
    std::this_thread::sleep_for(duration);
    ::kill(pid_, SIGCONT);
}

void PulseServer::TearDown() {
    stop();
    // A failure against the server is easier to read with what the server said.
    if (::testing::UnitTest::GetInstance()->Failed()) {
        std::ifstream log(directory_ / "server.log");
        std::fprintf(stderr, "--- the test's PulseAudio server said:\n%s--- end%s%s\n",
                     std::string(std::istreambuf_iterator<char>(log), {}).c_str(),
                     ended_.empty() ? "" : "; ", ended_.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::string pactl(const std::string &arguments) {
    // The text goes through a shell, so quotes and special characters in the arguments take effect
    // there. Error output is merged in, and the exit status isn't reported: callers have to judge
    // by the text.
    std::string command = "pactl " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), &::pclose);
    std::string output;
    std::array<char, 256> chunk;
    // Lines longer than 255 characters arrive in several chunks and are joined again by the
    // appending.
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get()))
        output += chunk.data();
    return output;
}

int loadModule(const std::string &nameAndArguments) {
    std::string output = pactl("load-module " + nameAndArguments);
    try {
        // On success pactl prints the module's index, and the newline after it is ignored. An
        // error message doesn't begin with a number, so the conversion throws and the message ends
        // up in the new exception.
        return std::stoi(output);
    } catch (const std::exception &) {
        throw std::runtime_error("pactl load-module " + nameAndArguments + ": " + output);
    }
}

void unloadModule(int index) {
    pactl("unload-module " + std::to_string(index));
}

int playingStreams() {
    std::istringstream streams(pactl("list short sink-inputs"));
    std::string line;
    int count = 0;
    while (std::getline(streams, line))
        count += !line.empty();
    return count;
}

MicrophoneVoice::MicrophoneVoice(std::vector<float> pattern)
    : pattern_(std::move(pattern))
    , thread_([this] {
        while (!stopping_)
            play("mic", pattern_);
    }) {}

MicrophoneVoice::~MicrophoneVoice() {
    stopping_ = true;
    thread_.join();
}

int capturesOn(const std::string &source) {
    std::istringstream sources(pactl("list short sources"));
    std::string line, index;
    while (std::getline(sources, line)) {
        std::istringstream fields(line);
        std::string number, name;
        fields >> number >> name;
        if (name == source)
            index = number;
    }
    std::istringstream outputs(pactl("list short source-outputs"));
    int count = 0;
    while (std::getline(outputs, line)) {
        std::istringstream fields(line);
        std::string number, on;
        fields >> number >> on;
        count += on == index;
    }
    return count;
}

namespace {

constexpr std::size_t recordBlock = audioSamplesIn(10);

Recording readRecording(pa_simple *stream, double seconds) {
    constexpr std::size_t block = recordBlock;
    Recording recording;
    recording.samples.resize(static_cast<std::size_t>(seconds * audioSampleRate) / block * block);
    int error = 0;
    for (std::size_t at = 0; at < recording.samples.size(); at += block) {
        if (pa_simple_read(stream, recording.samples.data() + at, block * sizeof(float), &error) <
            0)
            throw std::runtime_error(std::string("pa_simple_read: ") + pa_strerror(error));
        if (at == 0) {
            auto latency = std::chrono::microseconds(pa_simple_get_latency(stream, &error));
            recording.start =
                std::chrono::steady_clock::now() - latency - std::chrono::milliseconds(10);
        }
    }
    return recording;
}

} // namespace

Recording record(const std::string &source, double seconds) {
    auto stream = openSimple(PA_STREAM_RECORD, source, recordBlock * sizeof(float));
    return readRecording(stream.get(), seconds);
}

double settledLevel(const std::string &source, double expected, double tolerance) {
    auto stream = openSimple(PA_STREAM_RECORD, source, recordBlock * sizeof(float));
    double level = 0;
    for (int attempt = 0; attempt < 25; ++attempt) {
        level = steadyRMS(readRecording(stream.get(), 0.2).samples);
        if (std::fabs(level - expected) <= tolerance)
            break;
    }
    return level;
}

std::future<Recording> startRecording(const std::string &source, double seconds) {
    // pa_simple_new returns once the stream is ready: from then on the server keeps the
    // source's samples for it until they are read.
    auto stream = openSimple(PA_STREAM_RECORD, source, recordBlock * sizeof(float));
    return std::async(std::launch::async, [stream = std::move(stream), seconds] {
        return readRecording(stream.get(), seconds);
    });
}

std::chrono::steady_clock::time_point play(const std::string &sink,
                                           std::span<const float> samples) {
    constexpr std::size_t block = audioSamplesIn(10);
    auto stream = openSimple(PA_STREAM_PLAYBACK, sink, block * sizeof(float));
    int error = 0;
    std::chrono::steady_clock::time_point start;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        std::size_t count = std::min(block, samples.size() - at);
        if (pa_simple_write(stream.get(), samples.data() + at, count * sizeof(float), &error) < 0)
            throw std::runtime_error(std::string("pa_simple_write: ") + pa_strerror(error));
        if (at == 0) {
            auto latency = std::chrono::microseconds(pa_simple_get_latency(stream.get(), &error));
            start = std::chrono::steady_clock::now() + latency;
        }
    }
    pa_simple_drain(stream.get(), &error);
    return start;
}

} // namespace orvane::testing
