#include "src/data/VariantDatabaseSource.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/Variant.h"
#include "Kestrel/src/os/FileSystem.h"
#include "src/data/DataCenter.h"
#include "src/data/VariantDatabase.h"

namespace {

constexpr const char* kTableTag = "kestrel";

}  // namespace

// The state of one parse: the two header lines, the record being filled and the
// line being gathered.
class TableParser {
public:
    TableParser(VariantDatabaseSource& source, const std::string& name)
        : source_(source), name_(name.empty() ? std::string("(text)") : name) {}

    void run(std::string_view text) {
        const size_t length = text.size();
        // Lines are read where they lie in the text.
        size_t start = 0;
        for (size_t i = 0; i < length && !stopped_; ++i) {
            const char c = text[i];
            if (c != '\n' && c != '\r' && c != '\0') continue;
            if (c == '\0') {
                ++lineNumber_;
                warn("a zero byte ends the text; the rest is not read");
                // The line it cut short has no end and is not trusted.
                start = length;
                break;
            }
            endLine(text.substr(start, i - start));
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        // The last line counts even without a line end.
        if (!stopped_ && start < length) endLine(text.substr(start));
        if (record_) source_.handOver(record_);
    }

private:
    void endLine(std::string_view line) {
        ++lineNumber_;
        if (line.size() > VariantDatabaseSource::kMaxLineLength) {
            refuseOverlongLine(line);
        } else {
            readLine(line);
        }
    }

    void refuseOverlongLine(std::string_view line) {
        if (!typesRead_) {
            // Without both header lines no cell of the file can be placed.
            warn("header line longer than 1023 characters; the file is not read further");
            stopped_ = true;
            return;
        }
        if (line[0] == ',') {
            // A level of the record all the same, so that the levels below keep
            // their numbers.
            if (record_) {
                ++level_;
                warn("longer than 1023 characters; row skipped");
            } else if (!skippingRecord_) {
                warn("longer than 1023 characters, before any record; row skipped");
            }
            return;
        }
        closeRecord();
        skippingRecord_ = true;
        warn("longer than 1023 characters; record skipped with its continuation rows");
    }

    void readLine(std::string_view line) {
        splitCells(line);
        if (cells_.empty()) return;
        if (!namesRead_) {
            for (std::string_view cell : cells_) names_.push_back(idOf(cell));
            namesRead_ = true;
            return;
        }
        if (!typesRead_) {
            for (std::string_view cell : cells_) types_.push_back(kestrel::Variant::toType(std::string(cell)));
            if (types_.size() < names_.size()) {
                warn("%zu types for %zu columns; the other columns have no type", types_.size(), names_.size());
                types_.resize(names_.size(), kestrel::Variant::TYPE_NONE);
            }
            typesRead_ = true;
            return;
        }
        readRow();
    }

    void readRow() {
        if (cells_.size() > names_.size()) {
            warn("%zu cells for %zu columns; the extra cells are ignored", cells_.size(), names_.size());
            cells_.resize(names_.size());
        }
        if (!cells_[0].empty()) {
            closeRecord();
            skippingRecord_ = false;
            record_ = new VariantDatabase();
            record_->setId(idOf(cells_[0]));
            level_ = 0;
            store(0);
        } else if (record_) {
            ++level_;
        } else {
            if (!skippingRecord_) warn("continuation row before any record; row skipped");
            return;
        }
        for (size_t j = 1; j < cells_.size(); ++j) {
            if (!cells_[j].empty()) store(j);
        }
    }

    void store(size_t column) {
        // A fresh value for every cell: a number that does not parse stays 0 rather
        // than keeping the cell before it.
        kestrel::Variant value;
        value.fromString(types_[column], cells_[column]);
        record_->insertValue({names_[column], level_}, value);
    }

    void closeRecord() {
        if (!record_) return;
        source_.handOver(record_);
        record_ = nullptr;
    }

    // The cells as StringTokenizer::nextField(",") gives them: a piece up to each
    // comma, the rest of the line after the last; a comma at the very end adds no
    // empty cell after it, and an empty line has none.
    void splitCells(std::string_view line) {
        cells_.clear();
        size_t from = 0;
        while (from < line.size()) {
            const size_t comma = line.find(',', from);
            if (comma == std::string_view::npos) {
                cells_.push_back(line.substr(from));
                break;
            }
            cells_.push_back(line.substr(from, comma - from));
            from = comma + 1;
        }
    }

    // The HashString id of a text.
    static uint32_t idOf(std::string_view text) {
        return kestrel::HashString::hash(text.data(), 1, static_cast<uint32_t>(text.size()));
    }

    [[gnu::format(printf, 2, 3)]] void warn(const char* format, ...) {
        char detail[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(detail, sizeof detail, format, args);
        va_end(args);
        kestrel::Logger::instance()->warn(kTableTag, "data table %s line %d: %s", name_.c_str(), lineNumber_, detail);
    }

    VariantDatabaseSource& source_;
    std::string name_;
    std::vector<uint32_t> names_;
    std::vector<kestrel::Variant::VariantType> types_;
    bool namesRead_ = false;
    bool typesRead_ = false;
    kestrel::ref_ptr<VariantDatabase> record_;
    uint32_t level_ = 0;
    // The last id row was refused: its continuation rows are dropped with it.
    bool skippingRecord_ = false;
    bool stopped_ = false;
    int lineNumber_ = 0;
    // Views into the text being parsed.
    std::vector<std::string_view> cells_;
};

bool VariantDatabaseSource::loadFile(const std::string& path) {
    // The world configuration names the tables and may have been downloaded. The file
    // system refuses (and names in the log) a file larger than any file may be.
    kestrel::ref_ptr<kestrel::XFile> file = kestrel::FileSystem::instance()->openDataFile(path, "data table");
    if (!file) return false;
    const size_t length = file->length();
    if (length == 0) return false;
    std::unique_ptr<char[]> buffer(new char[length]);
    const size_t got = file->read(buffer.get(), length, 1);
    parse(std::string_view(buffer.get(), got), path);
    return true;
}

void VariantDatabaseSource::parse(std::string_view text, const std::string& name) {
    TableParser(*this, name).run(text);
}

void VariantDatabaseSource::handOver(const kestrel::ref_ptr<VariantDatabase>& record) {
    if (!center_) return;
    if (!listener_ || listener_->onRecordLoaded(*record)) center_->addObject(record);
}
