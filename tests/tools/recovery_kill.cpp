// The kill test of the recorders' recovery journals.
//
// A child process drives both recorders offscreen with real key events (cell
// typing, Return, arrows), pastes through the clipboard, batch fills and
// undo, and writes every state the tables take to a log (the time, the
// recorder, a digest of rows, format, title and introduction). The parent
// kills it with SIGKILL at a random moment, then reads the journals it left,
// as the next start would, and finds each restored table among the logged
// states: mismatches (a table never logged) fail the run; the seconds of
// work lost (from the end of the state restored to the kill) are reported.
// The next child restores the journals (恢复) and goes on from there.
//
//   recovery-kill [--kills N] [--seed S] [--million] [--strict]
//
// --million adds fills of a 1,000,000-row table; --strict also fails a run
// where more than a second of work was lost, or any work at all when the
// last change came more than a second before the kill. With RADEXO_KILL_CHECK
// set, the child also reads each journal back after every action, and the
// scratch folder is kept with a dump of every table state, for a mismatch's
// diagnosis.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/batch_fill.h"
#include "core/recovery_journal.h"
#include "ui/application.h"
#include "ui/platform.h"
#include "ui/recorder_window.h"
#include "ui/recovery_journal_writer.h"
#include "ui/recovery_start.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace fs = std::filesystem;
using namespace radexo;
using namespace radexo::ui;

namespace {

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Dump(const RecordTable& t) {
    std::ostringstream out;
    const TableFormat f = t.format();
    out << "format " << f.rowHeight << ' ' << f.tableHeight << ' ' << f.tableWidth << ' '
        << f.colWidths[0] << ' ' << f.colWidths[1] << ' ' << f.colWidths[2] << ' ' << f.colWidths[3]
        << "\ntitle " << t.title() << "\nintro " << t.introLine() << '\n';
    for (Whole r = 1; r <= t.rowCount(); ++r)
        out << r << ": " << t.row(r)[0] << " | " << t.row(r)[1] << " | " << t.row(r)[2] << '\n';
    return out.str();
}

std::uint64_t Digest(const RecordTable& t) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s)
            h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;
    };
    for (Whole r = 1; r <= t.rowCount(); ++r)
        for (const std::string& cell : t.row(r))
            mix(cell);
    const TableFormat f = t.format();
    mix(std::to_string(f.rowHeight) + "," + std::to_string(f.tableHeight) + "," +
        std::to_string(f.tableWidth) + "," + std::to_string(f.colWidths[0]) + "," +
        std::to_string(f.colWidths[1]) + "," + std::to_string(f.colWidths[2]) + "," +
        std::to_string(f.colWidths[3]));
    mix(t.title());
    mix(t.introLine());
    return h;
}

// Answers every box as a user who restores, discards at exit and cancels
// every file dialog.
class DriverPlatform final : public Platform {
public:
    void messageBox(BoxIcon, const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return true; }
    SaveChoice saveQuestion(const QString&, const QString&) override { return SaveChoice::Discard; }
    RecoveryChoice recoveryQuestion(const QString&, const QString&) override {
        return RecoveryChoice::Restore;
    }
    std::optional<QString> openFileName(FileDialog&) override { return std::nullopt; }
    std::optional<QString> saveFileName(FileDialog&) override { return std::nullopt; }
};

// ---- the child ------------------------------------------------------------------------

class Driver {
public:
    Driver(const std::string& log, unsigned seed, bool million)
        : log_(log, std::ios::app), random_(seed), million_(million) {}

    [[noreturn]] void run() {
        int argc = 1;
        char name[] = "recovery-kill";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        SetUpApplication(app);
        DriverPlatform platform;
        InstallPlatform(&platform);
        WindowSet windows;
        recorders_ = {windows.recorder(RecorderKind::Power), windows.recorder(RecorderKind::Root)};
        for (RecorderWindow* w : recorders_) {
            ShowAndRaise(w);
            // The table a start without a journal shows, logged apart.
            logState(w, true, true);
        }
        // Every state a table takes, also within a key's handling, is logged
        // when the grid is told of it.
        for (RecorderWindow* w : recorders_) {
            auto* model = w->findChild<QAbstractItemView*>(QStringLiteral("tavke"))->model();
            auto log = [this, w] { logState(w); };
            QObject::connect(model, &QAbstractItemModel::dataChanged, w, log);
            QObject::connect(model, &QAbstractItemModel::rowsInserted, w, log);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, w, log);
            QObject::connect(model, &QAbstractItemModel::modelReset, w, log);
            QObject::connect(model, &QAbstractItemModel::layoutChanged, w, log);
        }
        OfferRecovery(windows);
        QCoreApplication::processEvents();
        for (RecorderWindow* w : recorders_)
            logState(w, true);
        for (;;) {
            act();
            if (std::getenv("RADEXO_KILL_CHECK"))
                check();
            // Now and then the user stops to think: the journal catches up.
            const int pause = pick(0, 20) == 0 ? pick(1000, 1600) : pick(0, 40);
            QTest::qWait(pause);
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void logState(RecorderWindow* w, bool always = false, bool blank = false) {
        const std::uint64_t d = Digest(w->table());
        std::uint64_t& last = last_[w->kind()];
        if (!always && d == last)
            return;
        last = d;
        if (std::getenv("RADEXO_KILL_CHECK"))
            std::ofstream(std::string(std::getenv("XDG_STATE_HOME")) + "/dump-" + std::to_string(d))
                << Dump(w->table());
        const char letter = w->kind() == RecorderKind::Power ? 'P' : 'R';
        log_ << Now() << ' ' << (blank ? static_cast<char>(letter + 32) : letter) << ' ' << d
             << std::endl;
    }

    // Each journal, written out now, reads as its table.
    void check() {
        for (RecorderWindow* w : recorders_) {
            w->journal().flush();
            const std::string path = w->journal().path();
            if (!path.empty() && Digest(ReadJournalFile(path).table) != Digest(w->table())) {
                std::fprintf(stderr, "journal differs after action %d\n", lastAction_);
                std::_Exit(3);
            }
        }
    }

    void act() {
        RecorderWindow* w = recorders_[static_cast<size_t>(pick(0, 1))];
        ShowAndRaise(w);
        QWidget* grid = w->findChild<QWidget*>(QStringLiteral("tavke"));
        const int action = pick(0, 99);
        lastAction_ = action;
        if (action < 60) {
            // Typing: a cell chosen with the arrow keys, digits, Return.
            grid->setFocus(Qt::OtherFocusReason);
            for (int i = pick(0, 3); i > 0; --i) {
                QTest::keyClick(QApplication::focusWidget(),
                                pick(0, 1) ? Qt::Key_Down : Qt::Key_Up);
                logState(w);
            }
            QTest::keyClick(QApplication::focusWidget(), pick(0, 1) ? Qt::Key_Right : Qt::Key_Left);
            for (int i = pick(1, 4); i > 0; --i) {
                QTest::keyClick(QApplication::focusWidget(), static_cast<char>('0' + pick(0, 9)));
                logState(w);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (action < 75) {
            std::ostringstream block;
            for (int r = pick(1, 300); r > 0; --r)
                block << pick(1, 999) << '\t' << pick(1, 5) << '\n';
            QGuiApplication::clipboard()->setText(QString::fromStdString(block.str()));
            w->pasteClick();
        } else if (action < 85) {
            fill(w, w->table().rowCount());
        } else if (action < 92) {
            w->undoClick();
        } else if (action < 97) {
            w->addcolClick();
        } else if (million_ && action < 98) {
            w->table().SetDataRowCount(1'000'000);
            w->apply(TableChange::AllRows());
            logState(w);
            fill(w, 1'000'000);
        } else {
            w->delcolClick();
        }
        logState(w);
    }

    void fill(RecorderWindow* w, Whole rows) {
        const bool power = w->kind() == RecorderKind::Power;
        const std::string value = std::to_string(pick(1, 9));
        FillRequest request;
        request.columnWord = power ? "指数" : "根指数";
        request.rowTotal = w->table().rowCount();
        request.value = value;
        request.begin = "1";
        const std::string end = std::to_string(rows);
        request.end = end;
        const DialogOutcome outcome = ConfirmFill(FillDialog::Constant, w->table(), request);
        w->apply(outcome.change);
    }

    std::ofstream log_;
    std::mt19937 random_;
    bool million_;
    std::vector<RecorderWindow*> recorders_;
    std::map<RecorderKind, std::uint64_t> last_;
    int lastAction_ = -1;
};

// ---- the parent -----------------------------------------------------------------------

struct Entry {
    std::int64_t time;
    std::uint64_t digest;
};

std::map<char, std::vector<Entry>> ReadLog(const std::string& path) {
    std::map<char, std::vector<Entry>> log;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry e{};
        char kind = 0;
        // A line cut by the kill is left out.
        if (fields >> e.time >> kind >> e.digest && line.back() != ' ')
            log[kind].push_back(e);
    }
    return log;
}

// The table the next start restores for a kind: the newest journal's, or
// none.
std::optional<std::uint64_t> Restored(const std::string& folder, RecorderKind kind, bool& bad) {
    std::optional<std::pair<fs::file_time_type, std::string>> newest;
    const std::string prefix = kind == RecorderKind::Power ? "power-" : "root-";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 8 &&
            name.substr(name.size() - 8) == ".journal") {
            const auto time = entry.last_write_time();
            if (!newest || time > newest->first)
                newest = {{time, entry.path().string()}};
        }
    }
    if (!newest)
        return std::nullopt;
    try {
        if (std::getenv("RADEXO_KILL_CHECK"))
            std::ofstream(folder + "/../restored-" + prefix)
                << Dump(ReadJournalFile(newest->second).table);
        return Digest(ReadJournalFile(newest->second).table);
    } catch (const JournalError& refused) {
        std::fprintf(stderr, "bad journal %s: %s\n", newest->second.c_str(), refused.what());
        bad = true;
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 10;
    unsigned seed = 1;
    bool million = false;
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kills" && i + 1 < argc)
            kills = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--million")
            million = true;
        else if (a == "--strict")
            strict = true;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("radexo-kill-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    ::setenv("XDG_STATE_HOME", scratch.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string folder = JournalFolder();
    std::mt19937 random(seed);
    std::map<char, std::optional<std::uint64_t>> previous;
    std::vector<double> lost;
    int mismatches = 0, late = 0, inexact = 0, badJournals = 0;
    for (int k = 0; k < kills; ++k) {
        const std::string log = (scratch / ("log-" + std::to_string(k))).string();
        const unsigned childSeed = static_cast<unsigned>(random());
        const pid_t child = ::fork();
        if (child == 0)
            Driver(log, childSeed, million).run();
        const int lifetime = std::uniform_int_distribution<int>(300, 4000)(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(lifetime));
        const std::int64_t killed = Now();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        auto entries = ReadLog(log);
        for (const auto kind : {RecorderKind::Power, RecorderKind::Root}) {
            const char letter = kind == RecorderKind::Power ? 'P' : 'R';
            bool bad = false;
            const std::optional<std::uint64_t> restored = Restored(folder, kind, bad);
            badJournals += bad;
            // The table the child started with: the one restored from the
            // journal the last child left, or else a blank one.
            const std::vector<Entry>& blank = entries[static_cast<char>(letter + 32)];
            std::vector<Entry> states;
            if (previous[letter])
                states.push_back({0, *previous[letter]});
            else if (!blank.empty())
                states.push_back(blank.front());
            states.insert(states.end(), entries[letter].begin(), entries[letter].end());
            previous[letter] = restored;
            if (states.empty())
                continue;  // killed before the child logged anything
            const std::uint64_t digest = restored        ? *restored
                                         : blank.empty() ? states.front().digest
                                                         : blank.front().digest;
            // The latest logged state the table restored is.
            std::optional<size_t> match;
            for (size_t i = states.size(); i-- > 0;)
                if (states[i].digest == digest) {
                    match = i;
                    break;
                }
            if (!match) {
                ++mismatches;
                std::fprintf(stderr,
                             "kill %d, %c: the restored table (%s) is none of the %zu states "
                             "logged\n",
                             k, letter, restored ? "from its journal" : "without a journal",
                             states.size());
                continue;
            }
            const double seconds =
                *match + 1 == states.size()
                    ? 0.0
                    : static_cast<double>(killed - states[*match + 1].time) / 1e9;
            lost.push_back(std::max(0.0, seconds));
            if (seconds > 1.0)
                ++late;
            if (killed - states.back().time > 1'100'000'000 && *match + 1 != states.size())
                ++inexact;
        }
    }
    std::sort(lost.begin(), lost.end());
    const double median = lost.empty() ? 0.0 : lost[lost.size() / 2];
    const double worst = lost.empty() ? 0.0 : lost.back();
    std::printf("kills %d, tables compared %zu, mismatches %d, bad journals %d\n", kills,
                lost.size() + static_cast<size_t>(mismatches), mismatches, badJournals);
    std::printf(
        "seconds lost: median %.3f, max %.3f; over 1 s: %d; "
        "not exact after more than 1 s at rest: %d\n",
        median, worst, late, inexact);
    if (!std::getenv("RADEXO_KILL_CHECK"))
        fs::remove_all(scratch);
    else
        std::printf("kept %s\n", scratch.c_str());
    const bool failed = mismatches > 0 || badJournals > 0 || (strict && (late > 0 || inexact > 0));
    return failed ? 1 : 0;
}
