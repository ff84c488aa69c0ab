#include "ChildProcess.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace orvane::testing {

ChildProcess::ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                           const std::vector<std::pair<std::string, std::string>> &environment) {
    // A write to a child that has gone must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);

    // Everything the child needs is made before the fork: after it, only exec.
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](auto &e) { return text.starts_with(e.first + '='); });
        if (!replaced)
            environmentTexts.emplace_back(text);
    }
    for (const auto &[name, value] : environment)
        environmentTexts.push_back(name + '=' + value);
    const auto pointers = [](std::vector<std::string> &texts) {
        std::vector<char *> result;
        for (auto &text : texts)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    auto argv = pointers(argumentTexts);
    auto envp = pointers(environmentTexts);

    std::array<int, 2> toChild{};
    std::array<int, 2> fromChild{};
    if (::pipe2(toChild.data(), O_CLOEXEC) != 0 || ::pipe2(fromChild.data(), O_CLOEXEC) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(output_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readOutput(); });
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0)
        killAndWait(SIGKILL);
    notifier_.reset();
    for (const int descriptor : {input_, output_}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

void ChildProcess::write(std::string_view text) {
    while (!text.empty()) {
        const auto written = ::write(input_, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ChildProcess::killAndWait(int signal) {
    if (pid_ <= 0)
        return;
    ::kill(pid_, signal);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    readOutput();
}

void ChildProcess::readOutput() {
    std::array<char, 4096> buffer{};
    for (;;) {
        const auto got = ::read(output_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0 && notifier_)
            notifier_->setEnabled(false); // the child closed its output
        if (got <= 0)
            break;
        partial_.append(buffer.data(), static_cast<std::size_t>(got));
    }
    for (auto end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        lines_ << QString::fromUtf8(partial_.data(), static_cast<qsizetype>(end)).trimmed();
        partial_.erase(0, end + 1);
    }
}

} // namespace orvane::testing
