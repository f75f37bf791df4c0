#pragma once
// Test support: headless Chromium, started by the test itself and driven
// over the DevTools protocol on a pipe (--remote-debugging-pipe: JSON
// messages ended by NUL, commands into the browser's fd 3, replies and
// events out of its fd 4), for the tests that load a page from file:// and
// look at what it asked for, what it said on the console and what it shows.
// What a page asks of the network is seen and stopped: nothing leaves.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace calloscn::testing {

// One request that a page made or tried to make, as the browser reported
// it before anything went out: the URL and the kind of resource
// ("Document", "Image", "Script", ...).
struct BrowserRequest {
  std::string url;
  std::string type;
};

class HeadlessBrowser {
 public:
  // The program that runs the browser; empty when there is none. Debian's
  // /usr/bin/chromium is a shell launcher that adds Google's API keys and
  // remote extensions before it runs the real program beside it, so the
  // real one is taken where it is there.
  static std::string executable() {
    const char* const candidates[] = {"/usr/lib/chromium/chromium", "/usr/bin/chromium"};
    if (access("/usr/bin/chromium", X_OK) != 0) return {};
    for (const char* candidate : candidates) {
      if (access(candidate, X_OK) == 0) return candidate;
    }
    return {};
  }

  // Starts the browser; std::runtime_error when there is none or it does
  // not start.
  HeadlessBrowser() {
    const std::string program = executable();
    if (program.empty()) throw std::runtime_error("chromium is not installed (/usr/bin/chromium)");
    char scratch[] = "/tmp/calloscn-browser-XXXXXX";
    if (mkdtemp(scratch) == nullptr) throw std::runtime_error("no scratch directory for the browser");
    scratch_ = scratch;
    try {
      start(program);
      // The first command answered shows that the browser is up and listening.
      version_ = send("Browser.getVersion").value("product", "");
    } catch (...) {
      stop();
      throw;
    }
  }

  ~HeadlessBrowser() { stop(); }
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

  // The browser's name and version, as "Chrome/156.0.8078.159".
  const std::string& version() const { return version_; }

  // Sends one command, to the browser or, with a sessionId, to an attached
  // page, and waits for its reply: the reply's result. The events that
  // arrive meanwhile are kept (events()). std::runtime_error when the
  // browser answers with an error, goes away or takes longer than the guard.
  nlohmann::json send(const std::string& method, const nlohmann::json& params = nlohmann::json::object(),
                      const std::string& sessionId = {}) {
    const int id = ++lastId_;
    nlohmann::json command = {{"id", id}, {"method", method}, {"params", params}};
    if (!sessionId.empty()) command["sessionId"] = sessionId;
    writeMessage(command.dump());
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (replies_.find(id) == replies_.end()) readMessages(deadline, method);
    nlohmann::json reply = std::move(replies_[id]);
    replies_.erase(id);
    if (reply.contains("error")) throw std::runtime_error(method + " failed: " + reply["error"].dump());
    return reply.value("result", nlohmann::json::object());
  }

  // Opens a fresh page and attaches to it (one session, flattened onto the
  // pipe), with its network, runtime, log and page events on. What an
  // earlier page asked for and said is forgotten.
  void attachPage() {
    if (!targetId_.empty()) send("Target.closeTarget", {{"targetId", targetId_}});
    targetId_ = send("Target.createTarget", {{"url", "about:blank"}})["targetId"];
    sessionId_ = send("Target.attachToTarget", {{"targetId", targetId_}, {"flatten", true}})["sessionId"];
    for (const char* domain : {"Network", "Runtime", "Log", "Page"}) {
      send(std::string(domain) + ".enable", nlohmann::json::object(), sessionId_);
    }
    // What a page asks of the network is seen and then stopped here, so
    // that no request of a page under test leaves the machine.
    send("Network.setBlockedURLs", {{"urls", {"http://*", "https://*", "ws://*", "wss://*", "ftp://*"}}},
         sessionId_);
    requests_.clear();
    consoleErrors_.clear();
  }

  // Loads url in the attached page and waits for its load event.
  void load(const std::string& url) {
    const unsigned before = loadEvents_;
    const nlohmann::json navigation = send("Page.navigate", {{"url", url}}, sessionId_);
    if (navigation.contains("errorText")) {
      throw std::runtime_error("cannot load " + url + ": " + navigation["errorText"].get<std::string>());
    }
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (loadEvents_ == before) readMessages(deadline, "the load event of " + url);
  }

  // Every request that the page made or tried since attachPage(), in order.
  const std::vector<BrowserRequest>& requests() const { return requests_; }

  // The page's console errors and failed assertions, the errors that the
  // browser logged for it (a resource that failed to load, ...) and its
  // uncaught exceptions, as text, in the order they came.
  const std::vector<std::string>& consoleErrors() const { return consoleErrors_; }

  // Every event that has arrived, in order.
  const std::vector<nlohmann::json>& events() const { return events_; }

  // The value of a JavaScript expression evaluated in the page.
  nlohmann::json evaluate(const std::string& expression) {
    const nlohmann::json result =
        send("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, sessionId_);
    if (result.contains("exceptionDetails")) {
      throw std::runtime_error("evaluating " + expression + " threw: " + result["exceptionDetails"].dump());
    }
    return result.value("result", nlohmann::json::object()).value("value", nlohmann::json());
  }

  // The page as shown in a viewport of width x height CSS pixels, one
  // device pixel each (a phone's viewport below 600 wide): PNG bytes. With
  // a selector, its first element is scrolled into view once the page is
  // laid out at that size.
  std::string screenshot(unsigned width, unsigned height, const std::string& scrolledTo = {}) {
    send("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", width < 600}}, sessionId_);
    if (!scrolledTo.empty()) {
      evaluate("document.querySelector(" + nlohmann::json(scrolledTo).dump() + ").scrollIntoView()");
    }
    const nlohmann::json shot = send("Page.captureScreenshot", {{"format", "png"}}, sessionId_);
    return decodeBase64(shot["data"].get<std::string>());
  }

 private:
  static constexpr std::chrono::seconds kGuard{30};

  // Kills the browser with every process of its group, reaps it and
  // removes its profile.
  void stop() {
    if (toBrowser_ >= 0 && fromBrowser_ >= 0) {
      // Asked to close, the browser ends its helper processes and reaps
      // them itself; the end of its replies says that it has gone.
      try {
        writeMessage(nlohmann::json{{"id", ++lastId_}, {"method", "Browser.close"}, {"params", nlohmann::json::object()}}.dump());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) readMessages(deadline, "the browser's close");
      } catch (const std::exception&) {
      }
    }
    if (toBrowser_ >= 0) close(toBrowser_);
    if (fromBrowser_ >= 0) close(fromBrowser_);
    if (pid_ > 0) {
      // Whatever is left of the browser and the helper processes it
      // started, which share its group.
      kill(-pid_, SIGKILL);
      while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
  }

  void start(const std::string& program) {
    std::vector<std::string> args = {
        program,
        "--headless",
        "--remote-debugging-pipe",
        "--user-data-dir=" + scratch_ + "/profile",
        "--force-color-profile=srgb",
        "--hide-scrollbars",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-gpu",
        // Nothing of the browser's own reaches the network: no updates,
        // sync, metrics, pings, safe browsing, translation or casting, and
        // whatever would still go out is sent to a proxy on the loopback
        // that is not there, with no host name ever looked up.
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--metrics-recording-only",
        "--disable-default-apps",
        "--disable-extensions",
        "--disable-domain-reliability",
        "--disable-client-side-phishing-detection",
        "--disable-breakpad",
        "--no-pings",
        "--no-service-autorun",
        "--media-router=0",
        "--disable-features=Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider,"
        "CertificateTransparencyComponentUpdater,AutofillServerCommunication,InterestFeedContentSuggestions",
        "--proxy-server=127.0.0.1:9",
        "--host-resolver-rules=MAP * ~NOTFOUND",
        "--disable-dev-shm-usage",
        "about:blank",
    };
    if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int commands[2];
    int replies[2];
    if (pipe2(commands, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the browser");
    if (pipe2(replies, O_CLOEXEC) != 0) {
      close(commands[0]);
      close(commands[1]);
      throw std::runtime_error("no pipe for the browser");
    }
    const std::string log = scratch_ + "/browser.log";
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Only the Google keys of Debian's launcher, were they set, are left out.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::strncmp(*entry, "GOOGLE_", 7) != 0) environment.push_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls from here to the exec.
      setpgid(0, 0);
      // A network namespace of its own, where that can be had (as root),
      // holds nothing but a loopback that is down: nothing gets out.
      unshare(CLONE_NEWNET);
      // Each descriptor is first moved out of the way of the others.
      const int in = fcntl(commands[0], F_DUPFD, 10);
      const int out = fcntl(replies[1], F_DUPFD, 10);
      const int input = devNull >= 0 ? fcntl(devNull, F_DUPFD, 10) : -1;
      const int output = logFd >= 0 ? fcntl(logFd, F_DUPFD, 10) : -1;
      if (in < 0 || out < 0 || dup2(in, 3) != 3 || dup2(out, 4) != 4) _exit(126);
      if (input >= 0) dup2(input, 0);
      if (output >= 0) {
        dup2(output, 1);
        dup2(output, 2);
      }
      close_range(5, ~0U, 0);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(commands[0]);
    close(replies[1]);
    if (devNull >= 0) close(devNull);
    if (logFd >= 0) close(logFd);
    if (pid_ < 0) {
      close(commands[1]);
      close(replies[0]);
      throw std::runtime_error("cannot start the browser");
    }
    // The parent's group too, so that the kill at the end reaches the
    // browser even when it is killed before its own setpgid has run.
    setpgid(pid_, pid_);
    toBrowser_ = commands[1];
    fromBrowser_ = replies[0];
  }

  // Writes one message and its NUL. A browser that has gone away would
  // raise SIGPIPE: it is held back for this thread and taken, and the write
  // fails with EPIPE instead.
  void writeMessage(std::string message) {
    message.push_back('\0');
    sigset_t pipeSignal;
    sigset_t old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    std::size_t done = 0;
    bool broken = false;
    while (done < message.size()) {
      const ssize_t n = write(toBrowser_, message.data() + done, message.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        broken = true;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (broken) {
      const timespec now{};
      while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (broken) throw std::runtime_error("the browser has gone away" + logTail());
  }

  // Reads what the browser has sent, waiting until deadline for at least
  // one more whole message, and files each: a reply by its id, an event in
  // events() and in what the page asked for and said.
  void readMessages(std::chrono::steady_clock::time_point deadline, const std::string& awaited) {
    for (;;) {
      const std::size_t end = pending_.find('\0');
      if (end != std::string::npos) {
        const std::string message = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        file(nlohmann::json::parse(message));
        return;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        throw std::runtime_error("no answer from the browser within 30 s, awaiting " + awaited + logTail());
      }
      pollfd ready{fromBrowser_, POLLIN, 0};
      const int polled = poll(&ready, 1, static_cast<int>(left.count()));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(fromBrowser_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("the browser has gone away, awaiting " + awaited + logTail());
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  void file(nlohmann::json message) {
    if (message.contains("id")) {
      const int id = message["id"].get<int>();
      replies_[id] = std::move(message);
      return;
    }
    const std::string method = message.value("method", "");
    const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json params = message.value("params", none);
    if (method == "Network.requestWillBeSent") {
      requests_.push_back({params.value("request", none).value("url", ""), params.value("type", "")});
    } else if (method == "Runtime.consoleAPICalled") {
      const std::string type = params.value("type", "");
      if (type == "error" || type == "assert") consoleErrors_.push_back(consoleText(params));
    } else if (method == "Log.entryAdded") {
      const nlohmann::json entry = params.value("entry", none);
      if (entry.value("level", "") == "error") {
        std::string text = entry.value("text", "");
        if (entry.contains("url")) text += " (" + entry.value("url", "") + ")";
        consoleErrors_.push_back(text);
      }
    } else if (method == "Runtime.exceptionThrown") {
      const nlohmann::json details = params.value("exceptionDetails", none);
      const nlohmann::json exception = details.value("exception", none);
      if (exception.contains("description")) {
        consoleErrors_.push_back(exception.value("description", ""));
      } else {
        consoleErrors_.push_back(details.value("text", "uncaught exception"));
      }
    } else if (method == "Page.loadEventFired" && message.value("sessionId", "") == sessionId_) {
      ++loadEvents_;
    }
    events_.push_back(std::move(message));
  }

  // The arguments of a console call, as the console would show them.
  static std::string consoleText(const nlohmann::json& params) {
    std::string text;
    for (const nlohmann::json& arg : params.value("args", nlohmann::json::array())) {
      if (!text.empty()) text += ' ';
      if (arg.contains("value")) {
        text += arg["value"].is_string() ? arg["value"].get<std::string>() : arg["value"].dump();
      } else {
        text += arg.value("description", arg.value("type", ""));
      }
    }
    return text;
  }

  static std::string decodeBase64(const std::string& text) {
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
      const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      const char* const at = c == '\0' ? nullptr : std::strchr(alphabet, c);
      if (at == nullptr) continue;  // padding, line breaks
      bits = bits << 6 | static_cast<unsigned>(at - alphabet);
      count += 6;
      if (count >= 8) {
        count -= 8;
        bytes.push_back(static_cast<char>(bits >> count & 0xFF));
      }
    }
    return bytes;
  }

  // The last lines that the browser wrote to its standard error, to say
  // why it did not answer.
  std::string logTail() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(scratch_ + "/browser.log", error);
    if (error || size == 0) return {};
    std::string text(size, '\0');
    const int fd = open((scratch_ + "/browser.log").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t n = read(fd, text.data(), text.size());
    close(fd);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (text.size() > 2000) text.erase(0, text.size() - 2000);
    return "; the browser said:\n" + text;
  }

  std::string scratch_;
  std::string version_;
  pid_t pid_ = -1;
  int toBrowser_ = -1;
  int fromBrowser_ = -1;
  int lastId_ = 0;
  std::string pending_;
  std::map<int, nlohmann::json> replies_;
  std::vector<nlohmann::json> events_;
  std::string targetId_;
  std::string sessionId_;
  unsigned loadEvents_ = 0;
  std::vector<BrowserRequest> requests_;
  std::vector<std::string> consoleErrors_;
};

}  // namespace calloscn::testing
