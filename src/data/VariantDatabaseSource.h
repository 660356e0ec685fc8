#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Kestrel/src/common/IBase.h"
#include "src/data/IDataSource.h"

class VariantDatabase;

// Reads the game-design tables: comma-separated text whose first line names the
// columns, whose second line gives their value types, and whose further lines are
// records. A line with a first cell starts a record (the cell is its name and id);
// a line without one continues it one level further. Nothing is kept between files:
// each carries its own two header lines.
//
// Tables may arrive by download, so each line is judged on its own: a line the
// format does not allow is skipped with a warning naming the file and the line, and
// every other record is kept.
class VariantDatabaseSource : public IDataSource {
public:
    // Characters a line may hold, its line end not counted.
    static constexpr size_t kMaxLineLength = 1023;

    explicit VariantDatabaseSource(DataCenter* center) : IDataSource(center) {}

    // Reads the file through the layer's file system (the writable folder's copy
    // first, then the bundle's). False, silently, when it is missing or empty; false
    // with a warning when its name leads out of the program's files or when it is
    // larger than the engine reads in one file.
    bool loadFile(const std::string& path);
    // Parses one table text. The text ends at its end or at its first zero byte; a
    // last line without a line end is read too. `name` names the text in warnings.
    void parse(std::string_view text, const std::string& name = std::string());

private:
    friend class TableParser;
    void handOver(const kestrel::ref_ptr<VariantDatabase>& record);
};
