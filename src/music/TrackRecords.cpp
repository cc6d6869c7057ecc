#include "music/TrackRecords.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/system/AtomicFile.h"
#include "platform/system/ProgramName.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStages = 10;
constexpr char kPerfect[] = "PERFECT";
constexpr char kHeader[] =
    "# Kestrava: each track's best game, one line per track, written by the game.\n"
    "# The hash of the track's decoded audio, its best (LvN: N stages cleared; PERFECT: all\n"
    "# ten without losing a life) and its file name when it was last played, between tabs.\n";

bool better(int stage, bool perfect, const TrackRecords::Record& old) {
    return stage > old.stage || (stage == old.stage && perfect && !old.perfect);
}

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

std::optional<std::uint64_t> hashFrom(std::string_view text) {
    std::uint64_t value = 0;
    if (text.size() != 16) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<TrackRecords::Record> bestFrom(std::string_view text) {
    if (text == kPerfect) return TrackRecords::Record{kStages, true, {}};
    if (text.substr(0, 2) != "Lv" || text.size() < 3 || text.size() > 4) return std::nullopt;
    int stage = -1;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), stage);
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
    std::error_code error;
    if (!fs::exists(path, error)) return;
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (!file || file.bad()) {
        // Perhaps only for now (permissions): keep it, and write nothing over it.
        std::fprintf(stderr, "%s: cannot read the records file %s; no records are kept this time\n",
                     platform::ProgramName::get(), path.c_str());
        path.clear();
        return;
    }
    std::string why;
    if (auto parsed = parse(text, why))
        table = std::move(*parsed);
    else
        setAside(why);
}

void TrackRecords::setAside(const std::string& why) {
    const fs::path file(path);
    const fs::path aside =
        file.parent_path() / (file.stem().string() + ".damaged-" + nowStamp() + ".txt");
    std::error_code error;
    fs::rename(file, aside, error);
    if (error) {
        std::fprintf(stderr,
                     "%s: the records file %s is damaged (%s) and cannot be set aside (%s); no "
                     "records are kept this time\n",
                     platform::ProgramName::get(), path.c_str(), why.c_str(),
                     error.message().c_str());
        path.clear();
        return;
    }
    std::fprintf(stderr,
                 "%s: the records file %s is damaged (%s); it is kept as %s and a new one "
                 "is started\n",
                 platform::ProgramName::get(), path.c_str(), why.c_str(), aside.c_str());
}

void TrackRecords::close() {
    path.clear();
    table.clear();
    byName.reset();
}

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
                         bool perfect) {
    byName.reset();
    auto [entry, isNew] = table.try_emplace(audioHash, Record{stage, perfect, fileName});
    Record& record = entry->second;
    const bool raised = isNew || better(stage, perfect, record);
    bool changed = raised || record.track != fileName;
    if (raised) {
        record.stage = stage;
        record.perfect = perfect;
    }
    if (record.track != fileName) record.track = fileName;
    // The list shows one record per file name: the music it holds now.
    for (auto& [hash, other] : table)
        if (hash != audioHash && other.track == fileName) other.track.clear(), changed = true;
    if (changed) save();
    return raised;
}

void TrackRecords::save() const {
    if (path.empty()) return;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    std::string why;
    if (!platform::AtomicFile::write(path, format(table), why))
        std::fprintf(stderr, "%s: cannot write the records file %s: %s\n",
                     platform::ProgramName::get(), path.c_str(), why.c_str());
}

std::string TrackRecords::label(const Record& record) {
    return record.perfect ? kPerfect : "Lv" + std::to_string(record.stage);
}

std::string TrackRecords::format(const Table& table) {
    std::string text = kHeader;
    for (const auto& [hash, record] : table) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        text += std::string(hex) + "\t" + label(record) + "\t" + escaped(record.track) + "\n";
    }
    return text;
}

std::optional<TrackRecords::Table> TrackRecords::parse(std::string_view text, std::string& error) {
    Table table;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return std::nullopt;
        };
        const std::size_t firstTab = line.find('\t');
        const std::size_t secondTab =
            firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
        if (secondTab == std::string_view::npos) return fail("not three fields between tabs");
        const auto hash = hashFrom(line.substr(0, firstTab));
        auto record = bestFrom(line.substr(firstTab + 1, secondTab - firstTab - 1));
        const auto name = unescaped(line.substr(secondTab + 1));
        if (!hash) return fail("no audio hash of 16 hex digits");
        if (!record) return fail("no best of Lv0 to Lv10 or PERFECT");
        if (!name) return fail("a file name with an unknown escape");
        record->track = *name;
        if (!table.emplace(*hash, *record).second) return fail("a second line for one track");
    }
    return table;
}
