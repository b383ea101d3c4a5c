/*
 * Starts programs with a chosen environment, follows them to their end and reads what they leave
 * behind: tool output, screen descriptions, frame counts and pictures. spawnProcess is the base
 * for both runTool and XServer, and waitExit turns an end into one number, with -1000 for still
 * running and -1 for no child. The window helpers go through runTool and ask again until a
 * deadline. An exit can be collected only once, so code that merely wants to know whether a child
 * has ended goes through peekExit, which leaves the code for a later wait.
 */
#include "tests/e2e/E2ESupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/E2EPrograms.h"

// An array of "NAME=value" strings that ends with a null pointer, which is what stops the loops
// over it.
extern char** environ;

namespace e2e {

std::vector<std::string> environmentWith(const std::vector<std::string>& drop, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Without a '=' find gives npos, and substr then takes the whole entry as the name.
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || d == name;
    // A variable that extra sets is dropped as well, or the program would get two entries of one
    // name. With "DISPLAY=:5" in extra, an inherited "DISPLAY=:0" is left out.
    for (const std::string& x : extra) dropped = dropped || x.substr(0, x.find('=')) == name;
    if (!dropped) env.push_back(entry);
  }
  for (const std::string& x : extra) env.push_back(x);
  return env;
}

std::string programPath(const char* variable, const std::string& builtPath) {
  const char* chosen = std::getenv(variable);
  return chosen && *chosen ? std::string(chosen) : builtPath;
}

bool copySampleData(const std::string& dataDir, const std::string& folder, bool splashes) {
  // The "/." copies what is in the folder, hidden files included, instead of placing the folder
  // itself inside the target.
  std::string command = "mkdir -p '" + folder + "' && cp -a '" + dataDir + "/.' '" + folder + "/'";
  // The pattern stands outside the quotes so that the shell expands it. With -f, a folder without
  // such pictures is no failure.
  if (!splashes) command += " && rm -f '" + folder + "'/branding/splash*.png";
  return std::system(command.c_str()) == 0;
}

void listFiles(const std::string& root, const std::string& relative, std::vector<std::string>& out) {
  DIR* dir = opendir((root + "/" + relative).c_str());
  // A folder that cannot be opened adds nothing to the list, and the caller is not told.
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // At the top level relative is empty, and joining it would put a slash before every name.
    const std::string path = relative.empty() ? name : relative + "/" + name;
    struct stat info {};
    // A link whose target is missing fails here and is left out of the list.
    if (stat((root + "/" + path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      listFiles(root, path, out);
    } else {
      out.push_back(path);
    }
  }
  closedir(dir);
}

bool endsWith(const std::string& text, const std::string& tail) {
  // The size is compared first because the subtraction is unsigned: for a shorter text it would
  // wrap, and compare would throw for a position past the end.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string packDataFolderAsShipped(const std::string& dataFolder, const std::string& stage, const ToolRun& run) {
  // rename works only within one file system, so stage has to be on the same one as the data
  // folder. The move also frees the folder's name for the one made below.
  if (std::rename(dataFolder.c_str(), stage.c_str()) != 0) return "the data folder could not be moved to " + stage;
  // The archive sources go in before the files are listed, so they are encrypted like the rest. An
  // existing default.efs is removed, or the new archive would contain the old one.
  const std::string copy = "cp -a '" + std::string(TAV_DATA_DIR) + "/source/archive/.' '" + stage + "/' && rm -f '" +
                           stage + "/default.efs'";
  if (std::system(copy.c_str()) != 0) return copy + " failed";
  std::vector<std::string> files;
  // The list is complete before the first file is written, so the loop never meets its own output.
  listFiles(stage, "", files);
  // The sample's state, scene and UI files: far more than a handful, or the copy went wrong.
  constexpr int kFewestXmlFiles = 40;
  int encrypted = 0;
  for (const std::string& file : files) {
    if (!endsWith(file, ".xml")) continue;
    const std::string in = stage + "/" + file;
    // "menu.xml" loses four characters and gains ".exml". "menu.exml.xml" only loses them, since
    // adding the ending again would give "menu.exml.exml".
    const std::string out =
        endsWith(file, ".exml.xml") ? in.substr(0, in.size() - 4) : in.substr(0, in.size() - 4) + ".exml";
    std::string said;
    if (run({tavtoolPath(), "exml", "encrypt", in, out}, &said) != 0) return file + ": " + said;
    // The plain file has to go, or it would be packed beside its encrypted copy.
    if (unlink(in.c_str()) != 0) return in + " could not be removed";
    ++encrypted;
  }
  if (encrypted <= kFewestXmlFiles) return "only " + std::to_string(encrypted) + " XML files were encrypted";
  if (mkdir(dataFolder.c_str(), 0700) != 0) return dataFolder + " could not be made again";
  std::string said;
  // The archive is written outside stage, so the packer does not come across the file it is
  // writing.
  if (run({tavtoolPath(), "efs", "pack", stage, dataFolder + "/default.efs"}, &said) != 0) return said;
  return "";
}

std::vector<std::string> localeVariables() {
  std::vector<std::string> names;
  for (char** e = environ; *e; ++e) {
    const std::string name = std::string(*e).substr(0, std::string(*e).find('='));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0) names.push_back(name);
  }
  return names;
}

pid_t spawnProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, const char* outFile,
                   const std::vector<int>& ignoredSignals) {
  // Both hold bare pointers into the strings of launcher, args, env and toolEnv. None of those may
  // change or go away before posix_spawnp has returned.
  std::vector<char*> argv, envp;
  // Signals to start ignored: coreutils' env sets them in the process, which it then hands to the
  // program (posix_spawn can only reset a disposition to the default).
  std::vector<std::string> launcher;
  if (!ignoredSignals.empty()) {
    std::string names;
    for (int signal : ignoredSignals) names += (names.empty() ? "" : ",") + std::to_string(signal);
    // For signals 1 and 2 the command becomes "env --ignore-signal=1,2 -- PROGRAM ...". env
    // replaces itself with the program, so the process ID returned is still the program's own.
    launcher = {"env", "--ignore-signal=" + names, "--"};
  }
  for (const std::string& a : launcher) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // xdotool reads the text it types through the C library's multibyte conversion: in the C
  // locale of a machine with none configured it types the ASCII letters and stops at the first
  // other one. It alone gets a UTF-8 locale (built into glibc, present everywhere); the programs
  // under test keep the environment they were given.
  const std::string program = args.empty() ? std::string() : args[0];
  // Takes the bare name or a path ending in "/xdotool". Without the size check any seven-letter
  // name would match too: 7 - 8 wraps round to npos, which is also what rfind returns when it
  // finds nothing.
  const bool typingTool = program == "xdotool" || (program.size() > 8 && program.rfind("/xdotool") == program.size() - 8);
  std::vector<std::string> toolEnv;
  if (typingTool) {
    for (const std::string& e : env) {
      // An LC_ALL already in env is left out, so that the one added below is the only one.
      if (e.rfind("LC_ALL=", 0) != 0) toolEnv.push_back(e);
    }
    toolEnv.push_back("LC_ALL=C.UTF-8");
  }
  for (const std::string& e : typingTool ? toolEnv : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outFile) {
    posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Has to follow the opening of 1, which it duplicates. Both then share one open file, so
    // output and errors land in it in the order they are written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // Every signal starts at its default disposition and unblocked, whatever the test runner left
  // this process with (a runner started in the background ignores SIGINT, one under nohup SIGHUP).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // argv[0] is env when signals are to be ignored. A program that cannot be found then shows as
  // env's exit code 127 and not as a failure to start here.
  const int err = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : -1;
}

int waitExit(pid_t pid, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    // An exit with code 3 gives 3, and an end by SIGKILL gives 128 + 9 = 137.
    if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Not a child (any more): its end was collected before, and its ID may belong to another
    // process by now.
    if (got < 0 && errno != EINTR) return -1;
    // Comes after the waitpid, so a deadline of 0 still looks once.
    if (Clock::now() >= end) return -1000;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int endProcess(pid_t pid, int timeoutMs) {
  const int code = waitExit(pid, timeoutMs);
  if (code == -1000) {
    kill(pid, SIGKILL);
    // Waits without a deadline, as SIGKILL can be neither caught nor ignored. Without this call
    // the ended child would remain as a zombie.
    waitpid(pid, nullptr, 0);
  }
  // Still -1000 after a kill, so the caller can tell a forced end from one the program reached
  // itself.
  return code;
}

int peekExit(pid_t pid) {
  for (;;) {
    // Zeroed because waitid also returns 0 while the child is still running. si_pid then stays 0,
    // and that is what tells the two cases apart below.
    siginfo_t info{};
    // WNOWAIT leaves an ended child as it is, its exit code for whoever collects it.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (info.si_pid != pid) return -1000;
    // si_status is already the plain exit code or signal number, depending on si_code, so the
    // macros used on waitpid's status do not apply.
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
  }
}

int stopChild(pid_t pid, int timeoutMs) {
  // A child whose end was collected no longer owns its number (peekExit finds no child: -1); one
  // not collected does, running or ended, so the signal can reach no other process.
  if (pid <= 0 || peekExit(pid) == -1) return -1;
  kill(pid, SIGKILL);
  return waitExit(pid, timeoutMs);
}

std::string describeExit(int code) {
  if (code == -1000) return "still running";
  if (code == -1) return "ended, its exit code collected before";
  // 137 reads as signal 9. A program that itself exits with a code above 128 is described in the
  // same way.
  if (code > 128) {
    const char* name = strsignal(code - 128);
    return "killed by signal " + std::to_string(code - 128) + " (" + (name ? name : "?") + ")";
  }
  return "exit code " + std::to_string(code);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  // Asks once more because the condition may have come true during the last sleep. With a timeout
  // of 0 this is the only time it is asked.
  return done();
}

std::string runTool(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
                    int* rc) {
  // spawnProcess appends to the file, so without this an earlier run's output would be returned
  // along with this one's.
  unlink(out.c_str());
  const pid_t pid = spawnProcess(args, env, out.c_str());
  const int code = pid > 0 ? endProcess(pid, kToolDeadlineMs) : -1;
  if (rc) *rc = code;
  return slurp(out);
}

unsigned framesIn(const std::string& frameFile) {
  // strtoul gives 0 for text that does not begin with a number, which covers a missing or empty
  // file.
  return static_cast<unsigned>(std::strtoul(slurp(frameFile).c_str(), nullptr, 10));
}

std::vector<ShownActor> shownActors(const std::string& screen) {
  std::vector<ShownActor> out;
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    ShownActor a;
    int enabled = 0;
    if (!(words >> kind) || kind != "actor") continue;
    // A line with a missing or unreadable field is skipped as a whole, so no half-filled actor
    // reaches the list.
    if (!(words >> a.layer >> a.id >> a.x >> a.y >> a.w >> a.h >> enabled)) continue;
    // The rest of the line is taken as one piece because it may contain spaces. After "... 88 26 1
    // text=New game" it is " text=New game", and the next line removes the leading space.
    std::getline(words, a.shows);
    if (!a.shows.empty() && a.shows[0] == ' ') a.shows.erase(0, 1);
    a.enabled = enabled == 1;
    a.found = true;
    out.push_back(a);
  }
  return out;
}

ShownActor shownActor(const std::string& screen, const std::string& id) {
  for (const ShownActor& a : shownActors(screen)) {
    if (a.id == id) return a;
  }
  return ShownActor();
}

bool isScreen(const std::string& screen, const std::string& screenClass) {
  // The newline belongs to the comparison: without it, asking for "Menu" would also accept a
  // screen of class "MenuOptions".
  return screen.rfind("screen " + screenClass + "\n", 0) == 0;
}

std::string actorLine(const std::string& screen, const std::string& id) {
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, layer, name;
    // Only the first three words are read, so a line whose numbers cannot be parsed is still
    // returned here, though shownActors would skip it.
    if (words >> kind >> layer >> name && kind == "actor" && name == id) return line;
  }
  return "";
}

std::string layerActorLine(const std::string& screen, const std::string& layer, const std::string& id) {
  std::istringstream in(screen);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, layerId, name;
    if (words >> kind >> layerId >> name && kind == "actor" && layerId == layer && name == id) return line;
  }
  return "";
}

bool findWindowOnce(const std::string& helper, const std::string& display, const std::string& how,
                    const std::string& what, const std::string& out, WindowInfo& w) {
  int rc = -1;
  const std::string text = runTool({helper, "find", how, what}, environmentWith({}, {"DISPLAY=" + display}), out, &rc);
  // Filled apart from w, because sscanf may store some of the fields before it fails. The caller's
  // window changes only when all five were read.
  WindowInfo found;
  if (rc != 0 ||
      std::sscanf(text.c_str(), "%lu %d %d %d %d", &found.id, &found.x, &found.y, &found.width, &found.height) != 5)
    return false;
  w = found;
  return true;
}

bool waitForWindow(const std::string& helper, const std::string& display, const std::string& how,
                   const std::string& what, const std::string& out, WindowInfo& w, int width, int height, pid_t pid,
                   int timeoutMs, std::string* why) {
  const auto start = Clock::now();
  const auto end = start + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const bool found = findWindowOnce(helper, display, how, what, out, w);
    // A window of the wrong size still ends up in w, and the search goes on, since a program may
    // resize its window after showing it.
    if (found && (width == 0 || (w.width == width && w.height == height))) return true;
    const bool ended = pid > 0 && hasEnded(pid);
    // Stands after the search, so the window is looked for at least once even when the timeout is
    // 0 or the program has already ended.
    if (Clock::now() >= end || ended) {
      if (why) {
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        *why = "no window of " + how + " \"" + what + "\"" +
               (width ? " sized " + std::to_string(width) + "x" + std::to_string(height) : std::string()) + " on " +
               display + " after " + std::to_string(waited) +
               " s: " + (ended ? "its program ended" : "the deadline passed") + "; the X helper last said: \"" +
               slurp(out) + "\"" + (found ? " (a window of another size)" : "") + "\n";
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool pressMessageBoxOk(const std::string& helper, const std::string& display, const std::string& caption,
                       const std::string& out, pid_t pid, const std::string& shotFile, int timeoutMs) {
  WindowInfo box;
  if (!waitForWindow(helper, display, "name", caption, out, box, 0, 0, pid, timeoutMs)) return false;
  const std::vector<std::string> env = environmentWith({}, {"DISPLAY=" + display});
  // The box paints on its first expose: wait until its bottom middle (the button) is no longer
  // the window's background before the picture and the click.
  const std::string x = std::to_string(box.width / 2), y = std::to_string(box.height - 26);
  // Compares the helper's answers for the button's spot and for the corner at 1,1 as text. The
  // result is not used: if the two never differ, the click is only delayed by the timeout.
  waitUntil([&] { return runTool({helper, "pixel", std::to_string(box.id), x, y}, env, out) !=
                         runTool({helper, "pixel", std::to_string(box.id), "1", "1"}, env, out); },
            timeoutMs);
  if (!shotFile.empty()) runTool({helper, "shot", std::to_string(box.id), shotFile}, env, out);
  // The button: 88 pixels wide, centred, its middle about 26 pixels above the bottom edge.
  return repeatUntil(
      [&] {
        // The box's place on the screen is added because the mouse moves in screen coordinates. A
        // 400x150 box at 100,50 is clicked at 300,174.
        runTool({"xdotool", "mousemove", std::to_string(box.x + box.width / 2), std::to_string(box.y + box.height - 26),
                 "click", "1"},
                env, out);
      },
      [&] {
        WindowInfo still;
        return !findWindowOnce(helper, display, "name", caption, out, still);
      },
      3000, timeoutMs);
}

bool Shot::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || width <= 0 || height <= 0) return false;
  // Takes the single whitespace byte that ends the header. Skipping whitespace in general could
  // swallow pixel bytes that happen to have the value of a space.
  in.get();
  // Three bytes a pixel: 1280x1024 needs 3932160. A file with fewer makes the read below fail, and
  // load returns false.
  rgb.resize(static_cast<size_t>(width) * height * 3);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())));
}

bool repeatUntil(const std::function<void()>& act, const std::function<bool()>& done, int periodMs, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Set one whole period back, so the first act() happens at once instead of after periodMs.
  auto last = Clock::now() - std::chrono::milliseconds(periodMs);
  while (Clock::now() < end) {
    if (done()) return true;
    if (Clock::now() - last >= std::chrono::milliseconds(periodMs)) {
      act();
      // Taken after act() has returned, so a slow action does not use up the pause that follows
      // it.
      last = Clock::now();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return done();
}

XServer::XServer(const char* screen) { start(screen, {}); }

XServer::XServer(const char* screen, const std::vector<std::string>& extraArgs) { start(screen, extraArgs); }

void XServer::start(const char* screen, const std::vector<std::string>& extraArgs) {
  int fds[2];
  // m_pid stays -1 and the display empty, which the destructor and the callers can recognise as
  // not started.
  if (pipe(fds) != 0) return;
  // With -displayfd the server picks a free display itself and writes its number to the descriptor
  // given. The pipe is made without close-on-exec, so the server inherits the write end under the
  // same number.
  std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  m_pid = spawnProcess(args, environmentWith({}, {}), "/dev/null");
  // This process must give up its own write end. While it is open, read() could not report the end
  // of the pipe if the server died, and the loop would run on to its deadline.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = Clock::now() + std::chrono::milliseconds(kGameDeadlineMs);
  while (Clock::now() < end && number.find('\n') == std::string::npos) {
    // Waits at most 200 ms at a time, so the deadline is checked even when the server writes
    // nothing.
    if (poll(&p, 1, 200) > 0) {
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
  }
  close(fds[0]);
  // Only the newline shows that the number is complete: a read may deliver "1" before "2\n", and
  // the display is then ":12", not ":1".
  if (number.find('\n') != std::string::npos) m_display = ":" + number.substr(0, number.find('\n'));
}

XServer::~XServer() {
  if (m_pid <= 0) return;
  // SIGTERM lets the server remove its lock file and socket. Only if it is still running after ten
  // seconds does endProcess kill it.
  kill(m_pid, SIGTERM);
  endProcess(m_pid, 10000);
}

}  // namespace e2e
