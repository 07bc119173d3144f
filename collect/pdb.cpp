/*
 * Decides from a PDB's bytes whether any compiland that counts as the program's own was built
 * optimised. MultiStreamFile rebuilds streams from their scattered blocks; PdbOptimised walks the
 * module list in the debug-information stream, scans each module's symbol stream for frame and
 * build records, and follows a build record's index into the id stream parsed by ReadIds. The
 * command line found there goes to CommandLineOptimised. A stream that cannot be put together is
 * an empty string, so damage shows up as missing records.
 */
#include "collect/pdb.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "collect/byte_reader.h"

namespace collect {

namespace {

// The length is given because the text contains zero bytes. The literal is split after \x1a since
// the D would otherwise be taken as another hex digit.
constexpr std::string_view kMagic(
    "Microsoft C/C++ MSF 7.00\r\n\x1a"
    "DS\0\0\0",
    32);
constexpr std::uint32_t kDbiStream = 3;
constexpr std::uint32_t kIdStream = 4;
constexpr std::uint16_t kFrameProcedure = 0x1012;
constexpr std::uint16_t kBuildInfo = 0x114C;
constexpr std::uint16_t kBuildInfoRecord = 0x1603;
constexpr std::uint16_t kStringId = 0x1605;
constexpr std::uint32_t kOptimisedForSpeed = 0x00100000;
constexpr std::uint32_t kNilStream = 0xFFFFFFFFu;

// The streams of a multi-stream file, each put together from its blocks on demand.
class MultiStreamFile {
  public:
    // On an early return the stream list stays empty or holds just the streams read so far, and
    // Stream answers with an empty string for the rest.
    explicit MultiStreamFile(std::string_view file) : m_File(file) {
        // The super block is 56 bytes: the 32 of the magic and six 4-byte fields.
        if (file.size() < 56 || file.substr(0, kMagic.size()) != kMagic) return;
        ByteReader header(file, 32);
        m_BlockSize = header.Fixed(4);
        header.Fixed(4);  // the free block map
        const std::uint64_t blockCount = header.Fixed(4);
        const std::uint64_t directoryBytes = header.Fixed(4);
        header.Fixed(4);
        const std::uint64_t blockMap = header.Fixed(4);
        // A block size of 0 would keep the loops below from advancing, as they step by it.
        if (m_BlockSize == 0 || m_BlockSize > (1u << 16) || blockCount == 0) return;
        // The directory's blocks are listed in the block map.
        std::vector<std::uint32_t> directoryBlocks;
        ByteReader map(file, static_cast<std::size_t>(std::min<std::uint64_t>(blockMap * m_BlockSize, file.size())));
        // One entry per started block: a directory of 700 bytes in blocks of 512 needs two.
        for (std::uint64_t i = 0; i * m_BlockSize < directoryBytes && map.Ok(); ++i)
            directoryBlocks.push_back(static_cast<std::uint32_t>(map.Fixed(4)));
        if (!map.Ok()) return;
        const std::string directory = Join(directoryBlocks, directoryBytes);
        ByteReader reader(directory);
        const std::uint64_t streamCount = reader.Fixed(4);
        // Each stream takes at least its 4-byte size in the directory, so a higher count is damage
        // and must not drive the loops.
        if (!reader.Ok() || streamCount > directory.size() / 4) return;
        std::vector<std::uint64_t> sizes;
        for (std::uint64_t i = 0; i < streamCount; ++i) {
            const std::uint64_t size = reader.Fixed(4);
            sizes.push_back(size == kNilStream ? 0 : size);
        }
        // All the sizes come before the first block list, hence the second pass. Streams of size 0
        // are added too, because the position in m_Streams is the stream's number.
        for (std::uint64_t size : sizes) {
            std::vector<std::uint32_t> blocks;
            for (std::uint64_t at = 0; at < size && reader.Ok(); at += m_BlockSize)
                blocks.push_back(static_cast<std::uint32_t>(reader.Fixed(4)));
            if (!reader.Ok()) return;
            m_Streams.push_back({std::move(blocks), size});
        }
    }

    // A stream's bytes; empty when there is no such stream or its blocks lie outside the file.
    std::string Stream(std::uint64_t index) const {
        if (index >= m_Streams.size()) return {};
        return Join(m_Streams[index].first, m_Streams[index].second);
    }

  private:
    // Gives all of the bytes or none. For size 700 and blocks of 512 it takes 512 and then 188; a
    // total that falls short returns an empty string, so callers never see a stream cut short.
    std::string Join(const std::vector<std::uint32_t>& blocks, std::uint64_t size) const {
        std::string bytes;
        for (std::uint32_t block : blocks) {
            const std::uint64_t at = std::uint64_t(block) * m_BlockSize;
            if (at >= m_File.size() || bytes.size() >= size) return bytes.size() >= size ? bytes : std::string();
            const std::uint64_t take = std::min<std::uint64_t>({m_BlockSize, size - bytes.size(), m_File.size() - at});
            bytes.append(m_File.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(take)));
        }
        return bytes.size() == size ? bytes : std::string();
    }

    // A view of the caller's bytes, which must outlive this object.
    std::string_view m_File;
    std::uint64_t m_BlockSize = 0;
    // Block numbers and size in bytes, by stream number.
    std::vector<std::pair<std::vector<std::uint32_t>, std::uint64_t>> m_Streams;
};

// The records of the id stream by their index: LF_STRING_ID texts and LF_BUILDINFO argument lists.
struct Ids {
    std::map<std::uint32_t, std::string> strings;
    std::map<std::uint32_t, std::vector<std::uint32_t>> buildInfos;
};

Ids ReadIds(const std::string& stream) {
    Ids ids;
    ByteReader header(stream);
    header.Fixed(4);  // version
    const std::uint64_t headerSize = header.Fixed(4);
    // Records do not store their own index. The header gives the first one and each record counts
    // one up, so with 0x1000 the third record is 0x1002.
    std::uint32_t index = static_cast<std::uint32_t>(header.Fixed(4));
    if (!header.Ok() || headerSize > stream.size()) return ids;
    ByteReader reader(stream, static_cast<std::size_t>(headerSize));
    while (reader.Left() >= 4) {
        const std::uint64_t length = reader.Fixed(2);
        // The length counts the 2-byte kind but not itself, so less than 2 is damage.
        if (length < 2 || length > reader.Left()) break;
        const std::size_t end = reader.At() + static_cast<std::size_t>(length);
        // Ends at this record's end, so that a text without terminator or an oversized count fails
        // instead of running into the next record.
        ByteReader record(std::string_view(stream).substr(0, end), reader.At());
        const std::uint64_t kind = record.Fixed(2);
        if (kind == kStringId) {
            record.Fixed(4);
            std::string_view text = record.CString();
            if (record.Ok()) ids.strings.emplace(index, std::string(text));
        } else if (kind == kBuildInfoRecord) {
            const std::uint64_t count = record.Fixed(2);
            std::vector<std::uint32_t> arguments;
            for (std::uint64_t i = 0; i < count && record.Ok(); ++i)
                arguments.push_back(static_cast<std::uint32_t>(record.Fixed(4)));
            if (record.Ok()) ids.buildInfos.emplace(index, std::move(arguments));
        }
        reader.Seek(end);
        // Records of other kinds count as well; leaving them out would shift every later index.
        ++index;
    }
    return ids;
}

std::string Joined(const std::string& folder, const std::string& file) {
    // An absolute file stands for itself. Otherwise a separator is added unless the folder ends in
    // one.
    if (folder.empty() || file.empty() || file[0] == '/' || file[0] == '\\' || (file.size() > 1 && file[1] == ':'))
        return file;
    return folder + (folder.back() == '/' || folder.back() == '\\' ? "" : "/") + file;
}

}  // namespace

bool CommandLineOptimised(std::string_view commandLine) {
    bool optimised = false;
    std::size_t at = 0;
    while (at < commandLine.size()) {
        while (at < commandLine.size() && (commandLine[at] == ' ' || commandLine[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < commandLine.size() && commandLine[end] != ' ' && commandLine[end] != '\t') ++end;
        // Blanks at the end give an empty word, which the size tests below pass over.
        std::string word(commandLine.substr(at, end - at));
        // Quotes are taken off first, so that "-O2" in quotes and without them compare alike.
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
        // The O must come directly after the dash or slash, so -DO2 and -fno-omit-frame-pointer do
        // not count.
        if (word.size() >= 2 && (word[0] == '-' || word[0] == '/') && word[1] == 'O')
            optimised = word != "-O0" && word != "-Od" && word != "/Od" && word != "/O0";
        at = end;
    }
    return optimised;
}

bool PdbOptimised(std::string_view pdb, const std::function<bool(const std::string& source)>& ownSource) {
    const MultiStreamFile file(pdb);
    const std::string dbi = file.Stream(kDbiStream);
    ByteReader header(dbi);
    header.Skip(24);
    const std::uint64_t moduleBytes = header.Fixed(4);
    // The header takes 64 bytes and the module list follows it; the size is tested before the
    // subtraction so that it cannot wrap.
    if (!header.Ok() || dbi.size() < 64 || moduleBytes > dbi.size() - 64) return false;
    // Filled at the first build record and then kept, as the id stream serves all compilands.
    std::optional<Ids> ids;
    ByteReader modules(std::string_view(dbi).substr(0, 64 + static_cast<std::size_t>(moduleBytes)), 64);
    while (modules.Left() >= 64) {
        // The symbol stream's number is at offset 34 of the entry and the size of its symbols at
        // 36; the second Skip then ends the fixed part at 64.
        modules.Skip(4 + 28 + 2);
        const std::uint64_t stream = modules.Fixed(2);
        const std::uint64_t symbolBytes = modules.Fixed(4);
        modules.Skip(4 + 4 + 2 + 2 + 4 + 4 + 4);
        modules.CString();  // the module's name
        modules.CString();  // its object file
        if (!modules.Ok()) break;
        // Entries are padded to 4 bytes: names ending at 146 put the next entry at 148.
        modules.Seek((modules.At() + 3) & ~std::size_t(3));
        // 0xFFFF marks a module without a symbol stream.
        if (stream == 0xFFFF) continue;
        const std::string symbols = file.Stream(stream);
        // Symbol records start behind a 4-byte signature and end at symbolBytes; other data may
        // follow them in the stream.
        ByteReader reader(std::string_view(symbols).substr(0, std::min<std::size_t>(symbols.size(), symbolBytes)), 4);
        bool fastFunction = false;
        std::optional<std::uint32_t> buildInfo;
        while (reader.Left() >= 4) {
            const std::uint64_t length = reader.Fixed(2);
            if (length < 2 || length > reader.Left()) break;
            const std::size_t end = reader.At() + static_cast<std::size_t>(length);
            const std::uint64_t kind = reader.Fixed(2);
            // The flags are the last 4 of the 26 bytes needed, behind the 22 skipped. Once a fast
            // function is found they are no longer read, which does no harm because Seek(end) sets
            // the position.
            if (kind == kFrameProcedure && length >= 2 + 26) {
                reader.Skip(22);
                fastFunction = fastFunction || (reader.Fixed(4) & kOptimisedForSpeed) != 0;
            } else if (kind == kBuildInfo && length >= 6) {
                buildInfo = static_cast<std::uint32_t>(reader.Fixed(4));
            }
            reader.Seek(end);
        }
        // With no build record there is no source to ask ownSource about, so the frame records
        // decide alone. A build record whose index is not among the ids is treated the same way
        // below.
        if (!buildInfo) {
            if (fastFunction) return true;
            continue;
        }
        if (!ids) ids = ReadIds(file.Stream(kIdStream));
        const auto info = ids->buildInfos.find(*buildInfo);
        if (info == ids->buildInfos.end()) {
            if (fastFunction) return true;
            continue;
        }
        // Arguments are indexes of string records; one that is absent or unknown, such as 0, reads
        // as empty.
        auto text = [&](std::size_t i) {
            if (i >= info->second.size()) return std::string();
            const auto found = ids->strings.find(info->second[i]);
            return found == ids->strings.end() ? std::string() : found->second;
        };
        // The build record's arguments: folder, tool, source, type server, command line.
        if (!ownSource(Joined(text(0), text(2)))) continue;
        const std::string commandLine = text(4);
        // A command line that is present decides alone: -O0 gives false even when a frame record
        // says optimised for speed.
        if (commandLine.empty() ? fastFunction : CommandLineOptimised(commandLine)) return true;
    }
    return false;
}

}  // namespace collect
