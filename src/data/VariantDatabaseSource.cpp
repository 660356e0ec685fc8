#include "src/data/VariantDatabaseSource.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/StringTokenizer.h"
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
        for (size_t i = 0; i < length && !stopped_; ++i) {
            const char c = text[i];
            if (c == '\0') {
                ++lineNumber_;
                warn("a zero byte ends the text; the rest is not read");
                // The line it cut short has no end and is not trusted.
                line_.clear();
                overlong_ = false;
                break;
            }
            if (c == '\n' || c == '\r') {
                if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
                endLine();
                continue;
            }
            if (line_.size() < VariantDatabaseSource::kMaxLineLength) {
                line_.push_back(c);
            } else {
                overlong_ = true;
            }
        }
        // The last line counts even without a line end.
        if (!stopped_ && (!line_.empty() || overlong_)) endLine();
        if (record_) source_.handOver(record_);
    }

private:
    void endLine() {
        ++lineNumber_;
        if (overlong_) {
            refuseOverlongLine();
        } else {
            readLine();
        }
        line_.clear();
        overlong_ = false;
    }

    void refuseOverlongLine() {
        if (!typesRead_) {
            // Without both header lines no cell of the file can be placed.
            warn("header line longer than 1023 characters; the file is not read further");
            stopped_ = true;
            return;
        }
        if (line_[0] == ',') {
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

    void readLine() {
        splitCells();
        if (cells_.empty()) return;
        if (!namesRead_) {
            for (const std::string& cell : cells_) names_.push_back(kestrel::HashString(cell).id());
            namesRead_ = true;
            return;
        }
        if (!typesRead_) {
            for (const std::string& cell : cells_) types_.push_back(kestrel::Variant::toType(cell));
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
            record_->setId(kestrel::HashString(cells_[0]).id());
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

    void splitCells() {
        cells_.clear();
        kestrel::StringTokenizer tokenizer(line_);
        while (tokenizer.nextField(",")) cells_.push_back(tokenizer.token());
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
    std::string line_;
    bool overlong_ = false;
    std::vector<std::string> cells_;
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
