/*
 * Keeps the best result of each track in a table keyed by audio hash and mirrors it in a
 * tab-separated text file. Opening reads the file into the table, and each finished game reads it
 * again, merges it with the table, applies the new result and writes the whole file back if
 * anything differs, all under one file lock. The path doubles as the switch for writing: once it
 * is empty, results still count in memory but nothing reaches the disk. Lookups by file name go
 * through an index that is dropped before the table changes and rebuilt on demand.
 */
#include "music/TrackRecords.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/system/AtomicFile.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileLock.h"
#include "platform/system/RegularFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStages = 10;
constexpr std::size_t kLinesNamed = 5;  // on the one line that says a file is damaged
constexpr int kMostAsideCopies = 1000;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kPerfect[] = "PERFECT";
constexpr char kHeader[] =
    "# Kestrava: each track's best game, one line per track, written by the game.\n"
    "# The hash of the track's decoded audio, its best (LvN: N stages cleared; PERFECT: all\n"
    "# ten without losing a life) and its file name when it was last played, between tabs.\n";

// Strictly better, so an equal result never replaces the old one. Stages decide first; `perfect`
// only breaks a tie, so 10 stages with it beats 10 without.
bool better(int stage, bool perfect, const TrackRecords::Record& old) {
    return stage > old.stage || (stage == old.stage && perfect && !old.perfect);
}

// Keeps a name inside one field of one line, since raw tabs and newlines are the file's
// separators. The backslash is escaped too, or unescaped() could not tell a name holding a
// backslash and a "t" from one holding a tab.
std::string escaped(const std::string& name) {
    std::string text;
    for (char c : name) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        default:
            text += c;
        }
    }
    return text;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        // Steps onto the letter after the backslash; a backslash that ends the text has none,
        // which makes the whole name invalid.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case '\\':
            name += '\\';
            break;
        case 't':
            name += '\t';
            break;
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return name;
}

// Exactly 16 digits fill 64 bits, so the value cannot overflow. from_chars stops quietly at the
// first character that is no hex digit, hence the check that it reached the end.
std::optional<std::uint64_t> hashFrom(std::string_view text) {
    std::uint64_t value = 0;
    if (text.size() != 16) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads back what label() writes. PERFECT carries no number and becomes stage 10 with the flag
// set, while "Lv10" is stage 10 without it. The track name stays empty here for parse() to fill
// in.
std::optional<TrackRecords::Record> bestFrom(std::string_view text) {
    if (text == kPerfect) return TrackRecords::Record{kStages, true, {}};
    if (text.substr(0, 2) != "Lv" || text.size() < 3 || text.size() > 4) return std::nullopt;
    int stage = -1;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), stage);
    // "Lv07" is refused because label() would write that stage as "Lv7".
    const bool leadingZero = text.size() == 4 && text[2] == '0';
    if (error != std::errc() || end != text.data() + text.size() || leadingZero || stage < 0 ||
        stage > kStages)
        return std::nullopt;
    return TrackRecords::Record{stage, false, {}};
}

std::string nowStamp() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", std::localtime(&now));
    return text;
}

}  // namespace

void TrackRecords::open(const std::string& recordsPath) {
    path = recordsPath;
    table.clear();
    byName.reset();
    const fs::path real(platform::AtomicFile::target(path));
    platform::AtomicFile::removeLeftovers(real.parent_path().string(), real.filename().string());
    // Held until open() returns, because readNow() may also rewrite the file when it finds damaged
    // lines.
    const platform::FileLock lock(path);
    if (auto now = readNow()) table = std::move(*now);
}

std::optional<TrackRecords::Table> TrackRecords::readNow() {
    const auto contents = platform::RegularFile::read(path, kMaxFileBytes);
    using Status = platform::RegularFile::Status;
    // A file that does not exist yet is an empty table, not a failure: the path is kept, so the
    // first offer can create it.
    if (contents.status == Status::Missing) return Table();
    if (contents.status != Status::Read) {
        // Perhaps only for now (permissions): keep it, and write nothing over it.
        const std::string why =
            contents.status == Status::NotRegular ? "is " + contents.what + ", not a file"
            : contents.status == Status::TooLarge
                ? "is too large to be one (" + std::to_string(contents.size) + " bytes)"
                : "cannot be read (" + contents.error + ")";
        platform::Diagnostics::say("the records file %s %s; no records are kept this time",
                                   path.c_str(), why.c_str());
        // Must come after the message, which still prints the path. From here save() does nothing.
        path.clear();
        return std::nullopt;
    }
    std::vector<BadLine> bad;
    Table now = parse(contents.bytes, bad);
    // If the damaged original could not be preserved, clearing the path stops later saves from
    // overwriting it. The good lines are still returned and count in memory.
    if (!bad.empty() && !setAside(contents.bytes, bad, now)) path.clear();
    return now;
}

// The file as it was goes beside it under a name of its own, and the good lines stay.
bool TrackRecords::setAside(const std::string& text, const std::vector<BadLine>& bad,
                            const Table& good) {
    std::string lines =
        std::to_string(bad.size()) + (bad.size() == 1 ? " damaged line (" : " damaged lines (");
    // Names the first five lines and only counts the rest: with 7 bad lines the message ends in ";
    // and 2 more".
    for (std::size_t i = 0; i < bad.size() && i < kLinesNamed; ++i)
        lines += (i ? "; line " : "line ") + std::to_string(bad[i].number) + ": " + bad[i].why;
    if (bad.size() > kLinesNamed)
        lines += "; and " + std::to_string(bad.size() - kLinesNamed) + " more";
    lines += ")";
    const fs::path file(platform::AtomicFile::target(path));
    const std::string stem = (file.parent_path() / file.stem()).string() + ".damaged-" + nowStamp();
    std::string aside, why;
    bool taken = true;
    // Another name is tried only while `taken` is still true after an attempt; the second try adds
    // " (2)" before the extension.
    for (int copy = 1; taken && copy <= kMostAsideCopies; ++copy) {
        aside = stem + (copy > 1 ? " (" + std::to_string(copy) + ")" : "") + ".txt";
        // The order matters: the copy has to exist before the records file is replaced by its good
        // lines, or the damaged text would be lost.
        if (platform::AtomicFile::create(aside, text, why, taken) &&
            platform::AtomicFile::write(path, format(good), why)) {
            platform::Diagnostics::say(
                "the records file %s has %s; it is kept as it was in %s, and its other %zu records "
                "still count",
                path.c_str(), lines.c_str(), aside.c_str(), good.size());
            return true;
        }
    }
    platform::Diagnostics::say(
        "the records file %s has %s and cannot be set aside (%s); its other %zu records count, but "
        "none are written this time",
        path.c_str(), lines.c_str(), why.c_str(), good.size());
    return false;
}

void TrackRecords::close() {
    path.clear();
    table.clear();
    byName.reset();
}

// The pointer leads into `table`, so use it before the next open(), close() or offer(), which may
// replace or change the entries. The index holds hashes rather than pointers. Should two records
// share a name, the lower hash is found, as emplace keeps the first.
const TrackRecords::Record* TrackRecords::findByName(const std::string& fileName) const {
    // The music select asks for every row it shows: a scan of the table each time would
    // grow with the records as well as the tracks.
    if (!byName) {
        byName.emplace();
        for (const auto& [hash, record] : table)
            if (!record.track.empty()) byName->emplace(record.track, hash);
    }
    const auto found = byName->find(fileName);
    return found == byName->end() ? nullptr : find(found->second);
}

const TrackRecords::Record* TrackRecords::find(std::uint64_t audioHash) const {
    const auto found = table.find(audioHash);
    return found == table.end() ? nullptr : &found->second;
}

bool TrackRecords::offer(std::uint64_t audioHash, const std::string& fileName, int stage,
                         bool perfect, const std::function<void(bool)>& beforeWrite) {
    byName.reset();  // the table changes below
    // Other games may have ended since this one read the file: what is there now counts too.
    std::optional<platform::FileLock> lock;
    // The file's content as read under the lock, kept unchanged to compare with at the end. It
    // stays empty without a path or when the file cannot be used, and then nothing is saved.
    std::optional<Table> onDisk;
    if (!path.empty()) {
        // The lock lives beside the file, so its folder comes first.
        std::error_code error;
        fs::create_directories(fs::path(platform::AtomicFile::target(path)).parent_path(), error);
        lock.emplace(path);
        onDisk = readNow();
        if (onDisk) merge(*onDisk);
    }
    // A new entry already holds this result, so `isNew` has to count as raised by itself; better()
    // would see two equal results.
    auto [entry, isNew] = table.try_emplace(audioHash, Record{stage, perfect, fileName});
    Record& record = entry->second;
    const bool raised = isNew || better(stage, perfect, record);
    if (raised) {
        record.stage = stage;
        record.perfect = perfect;
    }
    // Updated even when the result is no record, so a renamed file is listed under its new name.
    record.track = fileName;
    // The list shows one record per file name: the music it holds now.
    for (auto& [hash, other] : table)
        if (hash != audioHash && other.track == fileName) other.track.clear();
    if (beforeWrite) beforeWrite(raised);
    // Compares whole tables, so a new name or an earlier result missing from the file also causes
    // a write, while a weaker game under the same name does not.
    if (onDisk && table != *onDisk) save();
    return raised;
}

// The better of each track's two records; a name the file gives another track is its.
void TrackRecords::merge(const Table& onDisk) {
    // Starting from the file means that a track known to both sides keeps the file's name for it;
    // only the result can come from memory.
    Table merged = onDisk;
    std::set<std::string> names;
    for (const auto& [hash, record] : onDisk)
        if (!record.track.empty()) names.insert(record.track);
    for (const auto& [hash, mine] : table) {
        auto [entry, isNew] = merged.try_emplace(hash, mine);
        Record& record = entry->second;
        // If the file lists "a.ogg" under one hash and memory has it under another that the file
        // lacks, the latter keeps its result but loses the name.
        if (isNew && names.count(mine.track)) record.track.clear();
        if (!isNew && better(mine.stage, mine.perfect, record)) {
            record.stage = mine.stage;
            record.perfect = mine.perfect;
        }
    }
    table = std::move(merged);
}

// A failed write is only reported. The table keeps the result, so the next offer finds the file
// differing and tries again.
void TrackRecords::save() const {
    if (path.empty()) return;
    std::string why;
    if (!platform::AtomicFile::write(path, format(table), why))
        platform::Diagnostics::say("cannot write the records file %s: %s", path.c_str(),
                                   why.c_str());
}

std::string TrackRecords::label(const Record& record) {
    return record.perfect ? kPerfect : "Lv" + std::to_string(record.stage);
}

// Hash 255 at stage 4 gives "00000000000000ff", "Lv4" and the name. The map is ordered by hash, so
// equal tables give identical text.
std::string TrackRecords::format(const Table& table) {
    std::string text = kHeader;
    for (const auto& [hash, record] : table) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        text += std::string(hex) + "\t" + label(record) + "\t" + escaped(record.track) + "\n";
    }
    return text;
}

TrackRecords::Table TrackRecords::parse(std::string_view text, std::vector<BadLine>& bad) {
    Table table;
    bad.clear();
    // Plain text as an editor may save it: a byte order mark, CRLF line ends.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(sizeof kByteOrderMark - 1);
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and comment lines are skipped, so the reported number matches what
        // an editor shows.
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t firstTab = line.find('\t');
        const std::size_t secondTab =
            firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
        const char* why = nullptr;
        std::optional<std::uint64_t> hash;
        std::optional<Record> record;
        std::optional<std::string> name;
        if (secondTab == std::string_view::npos) {
            why = "not three fields between tabs";
        } else {
            hash = hashFrom(line.substr(0, firstTab));
            record = bestFrom(line.substr(firstTab + 1, secondTab - firstTab - 1));
            name = unescaped(line.substr(secondTab + 1));
            // Names the first field that failed, from left to right.
            why = !hash     ? "no audio hash of 16 hex digits"
                  : !record ? "no best of Lv0 to Lv10 or PERFECT"
                  : !name   ? "a file name with an unknown escape"
                            : nullptr;
        }
        if (why) {
            bad.push_back({lineNumber, why});
            continue;
        }
        record->track = *name;
        // A track listed twice (two files joined, say) keeps its better line.
        auto [entry, isNew] = table.try_emplace(*hash, *record);
        // The better line replaces the whole record, its name included; on a tie the earlier line
        // stays.
        if (!isNew && better(record->stage, record->perfect, entry->second))
            entry->second = *record;
    }
    return table;
}
