/*
 * Tests the command-line and PDB verdicts against small PDB files built in memory. Pdb turns a
 * list of compilands into an id stream, symbol streams and a module list using Record, and
 * MultiStreamFile lays these out in blocks. The offsets and stream numbers written here must match
 * those read by PdbOptimised, so a change to one side needs the other. The last test feeds the
 * reader foreign and shortened data.
 */
#include "collect/pdb.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collect/pe_image_fixture.h"

namespace collect {
namespace {

TEST(CommandLineOptimised, TheLastOptimisationOptionDecides) {
    struct Row {
        const char* name;
        const char* commandLine;
        bool expected;
    };
    const Row rows[] = {
        {"clang's arguments, quoted", "\"-cc1\" \"-triple\" \"x86_64-w64-windows-gnu\" \"-O2\" \"-x\" \"c++\"", true},
        {"clang unoptimised", "\"-cc1\" \"-O0\" \"-x\" \"c++\"", false},
        {"no option at all", "\"-cc1\" \"-x\" \"c++\"", false},
        {"the compiler of the system, /Od", "-c -Zi -nologo -W3 /Od", false},
        {"the compiler of the system, /O2", "-c -Zi /O2 -Ob2", true},
        {"-Os", "-Os", true},
        {"a later -O0", "-O2 -O0", false},
        {"an option that only holds O", "-fno-omit-frame-pointer -DO2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CommandLineOptimised(row.commandLine), row.expected);
    }
}

// A multi-stream file as linkers write them: streams laid out in whole blocks, their directory and
// the block map after them.
std::string MultiStreamFile(const std::vector<std::string>& streams) {
    const std::size_t block = 512;
    // With these three blocks in place, the first stream's data starts at block 3.
    std::string file(3 * block, '\0');  // the super block and the two free block maps
    // Appends the bytes in zero-padded blocks and returns the block numbers. 700 bytes take two
    // blocks, an empty stream none.
    auto place = [&](const std::string& bytes) {
        std::vector<std::uint32_t> blocks;
        for (std::size_t at = 0; at < bytes.size(); at += block) {
            blocks.push_back(static_cast<std::uint32_t>(file.size() / block));
            std::string piece = bytes.substr(at, block);
            piece.resize(block, '\0');
            file += piece;
        }
        return blocks;
    };
    std::string directory;
    AppendLittle(directory, streams.size(), 4);
    for (const std::string& stream : streams) AppendLittle(directory, stream.size(), 4);
    // Streams are placed before the directory because it lists their blocks, and the directory
    // before the map for the same reason.
    for (const std::string& stream : streams) {
        for (std::uint32_t at : place(stream)) AppendLittle(directory, at, 4);
    }
    std::string map;
    for (std::uint32_t at : place(directory)) AppendLittle(map, at, 4);
    const std::vector<std::uint32_t> mapBlock = place(map);
    const std::string magic(
        "Microsoft C/C++ MSF 7.00\r\n\x1a"
        "DS\0\0\0",
        32);
    file.replace(0, magic.size(), magic);
    // The header is filled in last, when the block count and the place of the block map are known.
    PutLittle(file, 32, block, 4);
    PutLittle(file, 36, 1, 4);
    PutLittle(file, 40, file.size() / block, 4);
    PutLittle(file, 44, directory.size(), 4);
    PutLittle(file, 52, mapBlock.front(), 4);
    return file;
}

std::string Record(std::uint16_t kind, const std::string& data) {
    std::string record;
    // The length includes the 2-byte kind, but not the length field itself.
    AppendLittle(record, data.size() + 2, 2);
    AppendLittle(record, kind, 2);
    return record + data;
}

struct Compiland {
    std::optional<std::string> commandLine;  // none: no build record
    std::string source;
    bool fastFunction = false;  // a function's frame record says optimised for speed
};

std::string Pdb(const std::vector<Compiland>& compilands) {
    // The id stream: a folder, then per compiland its source, its command line and its build record.
    std::string ids;
    // Must equal the first index written to the id stream's header below, or the build records
    // would point at the wrong texts.
    std::uint32_t next = 0x1000;
    auto add = [&](std::uint16_t kind, const std::string& data) {
        ids += Record(kind, data);
        return next++;
    };
    auto text = [&](const std::string& value) {
        // Four bytes that ReadIds steps over come before the text, and a zero byte ends it.
        std::string data(4, '\0');
        return add(0x1605, data + value + '\0');
    };
    const std::uint32_t folder = text("/build/p");
    std::vector<std::string> symbols;
    for (const Compiland& compiland : compilands) {
        std::string stream(4, '\0');
        // The 4-byte signature ahead of the symbol records, which the reader skips.
        PutLittle(stream, 0, 4, 4);
        if (compiland.commandLine) {
            const std::uint32_t source = text(compiland.source);
            const std::uint32_t line = text(*compiland.commandLine);
            std::string arguments;
            AppendLittle(arguments, 5, 2);
            // Tool and type server are 0, an index no record has, so they read as empty.
            for (std::uint32_t argument : {folder, 0u, source, 0u, line}) AppendLittle(arguments, argument, 4);
            std::string info;
            AppendLittle(info, add(0x1603, arguments), 4);
            stream += Record(0x114C, info);
        }
        std::string frame(26, '\0');
        // The flags lie at offset 22 of the data. The slow case sets a different bit rather than
        // none, which shows that just the speed bit counts.
        PutLittle(frame, 22, compiland.fastFunction ? 0x00100000 : 0x00000010, 4);
        stream += Record(0x1012, frame);
        symbols.push_back(stream);
    }
    std::string idStream(56, '\0');
    // Offset 4 holds the header's size, 8 the first index and 12 the one after the last.
    PutLittle(idStream, 4, 56, 4);
    PutLittle(idStream, 8, 0x1000, 4);
    PutLittle(idStream, 12, next, 4);
    idStream += ids;
    std::string modules;
    for (std::size_t i = 0; i < compilands.size(); ++i) {
        std::string entry(64, '\0');
        // Streams 0 to 4 are taken by the fixed ones below, so compiland i has its symbols in
        // stream 5 + i.
        PutLittle(entry, 34, 5 + i, 2);  // its symbol stream
        PutLittle(entry, 36, symbols[i].size(), 4);
        // The first zero byte is a string of its own, because a literal would be cut off at it.
        // The entry is then 64 + 9 + 9 = 82 bytes long and is padded to 84.
        entry += "module.o" + std::string(1, '\0') + "module.o" + '\0';
        entry.resize((entry.size() + 3) & ~std::size_t(3), '\0');
        modules += entry;
    }
    std::string dbi(64, '\0');
    // The size of the module list, at the offset PdbOptimised reads after skipping 24 bytes.
    PutLittle(dbi, 24, modules.size(), 4);
    dbi += modules;
    // Three empty streams put the debug information at 3 and the ids at 4, where the reader
    // expects them.
    std::vector<std::string> streams = {"", "", "", dbi, idStream};
    streams.insert(streams.end(), symbols.begin(), symbols.end());
    return MultiStreamFile(streams);
}

bool Own(const std::string& source) {
    // Matches the folder Pdb records: "a.cpp" is joined to "/build/p/a.cpp" and is own, while
    // "/usr/src/lib/x.c" is absolute, stays unjoined and is not.
    return source.rfind("/build/p/", 0) == 0;
}

TEST(PdbOptimised, ACompilandOfTheProgramsOwnCodeBuiltOptimised) {
    struct Row {
        const char* name;
        std::vector<Compiland> compilands;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"unoptimised", {{"\"-cc1\" \"-O0\"", "a.cpp", false}}, false},
        {"one of two optimised", {{"\"-cc1\" \"-O0\"", "a.cpp", false}, {"\"-cc1\" \"-O2\"", "b.cpp", true}}, true},
        // A library's code, built elsewhere, optimised: not the program's.
        {"optimised code that is not the program's", {{"\"-cc1\" \"-O2\"", "/usr/src/lib/x.c", true}}, false},
        {"no build record: the frame records tell", {{std::nullopt, "", true}}, true},
        {"no build record, nothing optimised", {{std::nullopt, "", false}}, false},
        {"the options decide over the frame records", {{"\"-cc1\" \"-O0\"", "a.cpp", true}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PdbOptimised(Pdb(row.compilands), Own), row.expected);
    }
}

TEST(PdbOptimised, WhatIsNoPdbOrCutIsNothingOptimised) {
    EXPECT_FALSE(PdbOptimised("", Own));
    EXPECT_FALSE(PdbOptimised(std::string(4096, 'x'), Own));
    const std::string pdb = Pdb({{"\"-O2\"", "a.cpp", true}, {std::nullopt, "", true}});
    // Cuts the file at every seventh length, through headers, lists and records. The results are
    // not compared, since a cut may or may not leave enough to answer; the calls just have to
    // return.
    for (std::size_t size = 0; size < pdb.size(); size += 7) PdbOptimised(pdb.substr(0, size), Own);
}

}  // namespace
}  // namespace collect
