// A generated design table of 1,000 rows and 16 columns (250 records of an id row and
// three continuation rows, type 2: its integer cells also go into a level table) read
// into a data centre. Target: under 3 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "Kestrel/src/common/IBase.h"
#include "src/data/DataCenter.h"
#include "src/data/VariantDatabaseSource.h"

namespace {

std::string generatedTable() {
    std::string text = "Name";
    for (int c = 1; c < 16; ++c) {
        text += ",Column";
        text += std::to_string(c);
    }
    text += "\nString";
    for (int c = 1; c < 16; ++c) text += ",int";
    text += '\n';
    for (int record = 0; record < 250; ++record) {
        for (int level = 0; level < 4; ++level) {
            if (level == 0) {
                text += "Record";
                text += std::to_string(record);
            }
            for (int c = 1; c < 16; ++c) {
                text += ',';
                text += std::to_string(record * 100 + level * 16 + c);
            }
            text += '\n';
        }
    }
    return text;
}

void readTable(benchmark::State& state) {
    const std::string text = generatedTable();
    size_t records = 0;
    for (auto _ : state) {
        kestrel::ref_ptr<DataCenter> center = new DataCenter();
        center->beginTable(2, true);
        kestrel::ref_ptr<VariantDatabaseSource> source = new VariantDatabaseSource(center.get());
        source->setListener(center.get());
        source->parse(text, "generated.csv");
        records = center->recordCount();
        benchmark::DoNotOptimize(center->townHallUnlocks(3));
    }
    state.counters["records"] = double(records);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(readTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
