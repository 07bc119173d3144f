// Reading and writing breakpoint files of 100,000 breakpoints, in the shape Hitmapper writes and in
// the shape the debugger exports (byte-order mark, CR LF, two-space indentation, more elements).
// Each case reports the time, the file's size and the peak heap use as a multiple of that size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "analysis/breakpoint_synthesis.h"
#include "benchmarks/heap_counter.h"
#include "breakpoints/breakpoint_xml_reader.h"
#include "breakpoints/breakpoint_xml_stream.h"
#include "breakpoints/breakpoint_xml_writer.h"

namespace {

constexpr int kBreakpoints = 100000;

// A new breakpoint as a run makes it, on a line of one of a thousand files.
BreakpointXMLData Record(int i) {
    std::int32_t line = i % 5000;
    std::string fileName = ".\\src\\module" + std::to_string(i / 100) + "\\file" + std::to_string(i / 10) + ".cpp";
    return MakeChangedLineBreakpoints("a.cpp", "NoneFile.dat", {{line, line}}, fileName,
                                      {"15", "1", "4", "0", "changed"})
        .front();
}

// The file Hitmapper writes.
const std::string& OwnShape() {
    static std::string text = [] {
        std::vector<BreakpointXMLData> records;
        for (int i = 0; i < kBreakpoints; ++i) records.push_back(Record(i));
        return FormatBreakpointXML(records);
    }();
    return text;
}

// The same breakpoints as the debugger exports them: the other layout and the newer elements.
const std::string& ExportShape() {
    static std::string text = [] {
        std::string out =
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<BreakpointCollection "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n  <Breakpoints>\r\n";
        std::string own = FormatBreakpointXML({Record(0)});
        for (int i = 0; i < kBreakpoints; ++i) {
            BreakpointXMLData data = Record(i);
            data.Version = "65536";
            data.Kept = {
                {KeptElement::Group::kBreakpoint, 4, "<IsProductionBps>0</IsProductionBps>"},
                {KeptElement::Group::kBreakpoint, 5,
                 "<ConditionText>i &gt; " + std::to_string(i) + " &amp;&amp; ready</ConditionText>"},
                {KeptElement::Group::kBreakpoint, 24, "<IsTemporary>0</IsTemporary>"},
                {KeptElement::Group::kBreakpoint, 24, "<BreakpointId>" + std::to_string(i) + "</BreakpointId>"}};
            std::string block = FormatBreakpointXML({data});
            block = block.substr(block.find("\t\t<Breakpoint>"));
            block = block.substr(0, block.find("\t</Breakpoints>"));
            std::string converted;
            for (char c : block) {
                if (c == '\t') {
                    converted += "  ";
                } else if (c == '\n') {
                    converted += "\r\n";
                } else {
                    converted += c;
                }
            }
            out += converted;
        }
        return out + "  </Breakpoints>\r\n</BreakpointCollection>";
    }();
    return text;
}

std::string Save(const std::string& text, const char* name) {
    std::string path = "/tmp/hm_bp_bench_" + std::to_string(getpid()) + "_" + name + ".xml";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void Read(benchmark::State& state, const std::string& (*shape)(), const char* name) {
    std::string path = Save(shape(), name);
    std::size_t size = shape().size();
    std::size_t count = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        std::size_t base = g_Current.load();
        g_Peak = base;
        {
            // As the program reads it: in pieces, with the whole file read again only when needed.
            std::ifstream in(path, std::ios::binary);
            std::vector<BreakpointXMLData> records;
            ReadBreakpointPieces(
                [&](char* buffer, std::size_t size) {
                    in.read(buffer, static_cast<std::streamsize>(size));
                    return static_cast<std::size_t>(in.gcount());
                },
                [&] {
                    in.clear();
                    in.seekg(0);
                },
                [&] {
                    std::ifstream again(path, std::ios::binary);
                    return std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
                },
                records);
            count = records.size();
        }
        peak = g_Peak.load() - base;
    }
    std::remove(path.c_str());
    state.counters["breakpoints"] = static_cast<double>(count);
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(size);
}

void Write(benchmark::State& state, const std::string& (*shape)()) {
    std::vector<BreakpointXMLData> records;
    ParseBreakpointXML(shape(), records);
    std::size_t size = 0;
    std::string path = "/tmp/hm_bp_bench_" + std::to_string(getpid()) + "_out.xml";
    for (auto _ : state) {
        // As the program writes it: in pieces, to the file.
        std::ofstream out(path, std::ios::binary);
        size = 0;
        FormatBreakpointXMLPieces(records, [&](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            size += piece.size();
        });
    }
    std::remove(path.c_str());
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

void ReadOwnShape(benchmark::State& state) {
    Read(state, OwnShape, "own");
}
void ReadExportShape(benchmark::State& state) {
    Read(state, ExportShape, "export");
}
void WriteOwnShape(benchmark::State& state) {
    Write(state, OwnShape);
}
void WriteExportShape(benchmark::State& state) {
    Write(state, ExportShape);
}
// The floor of any reader that gives records: making 100,000 records and their long texts, with no
// reading at all. On a machine where touching fresh memory is slow, this is most of a read.
void MakeRecordsOnly(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<BreakpointXMLData> records(kBreakpoints);
        for (BreakpointXMLData& data : records) {
            data.TextPosition.FileName = ".\\src\\module1\\file123.cpp";
            data.TextPosition.Checksum.Algorithm = "00000000-0000-0000-0000-000000000000";
            data.Language = "3f5162f8-07c6-11d3-9053-00c04fa302a1";
            data.AddressLocation.Language = "00000000-0000-0000-0000-000000000000";
        }
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(MakeRecordsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadOwnShape)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadExportShape)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WriteOwnShape)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WriteExportShape)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
