// Reads a breakpoint file piece by piece, without holding its whole text: for files laid out as the
// debugger and Hitmapper write them, where every tag ends before the next one begins and every
// element ends in order. Such a file gives exactly the records ParseBreakpointXML gives. Anything
// else (comments, stray or crossed tags, markup cut off) makes the stream give up, and the file is
// read whole by ParseBreakpointXML, whose rules decide what it holds.
#ifndef HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_STREAM_H_
#define HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_STREAM_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "breakpoints/breakpoint_xml_data.h"
#include "breakpoints/breakpoint_xml_reader.h"

class BreakpointXMLStream {
  public:
    // Records are appended to list as they are read; when the stream gives up or the file holds no
    // complete root element, list is put back as it was.
    explicit BreakpointXMLStream(std::vector<BreakpointXMLData>& list) : m_List(list), m_Initial(list.size()) {}
    // The next bytes of the file. False once the stream has given up.
    bool Feed(std::string_view bytes);
    // The same without a copy: the next bytes are read into Space(size), then Commit(got) with the
    // number of bytes put there (at most size).
    char* Space(std::size_t size);
    bool Commit(std::size_t got);
    // At the end of the file: true when the file was read whole and holds a complete root element.
    bool Finish();

  private:
    static constexpr std::size_t kMostKnownElements = 32;
    enum class Role { kRoot, kCollection, kBreakpoint, kGroup, kLeaf, kUnknown, kInner };
    struct Open {
        Role role;
        KeptElement::Group group;
        int index;                 // a leaf's field; an unknown element's known element before it
        std::size_t start;         // where its start tag begins in m_Buffer
        std::size_t contentStart;  // where its content begins in m_Buffer
        std::size_t nameStart;     // the name, in m_Names; kNoName for a field
    };
    static constexpr std::size_t kNoName = static_cast<std::size_t>(-1);

    // Parses the complete tags in the buffer; false when the file is not one the stream can take.
    bool Parse();
    bool StartTag(std::string_view name, std::size_t start, std::size_t end, bool selfClosing);
    bool EndTag(std::string_view name, std::size_t start, std::size_t end);
    void Compact();
    // Adds an element that no field holds to the last record.
    void Keep(KeptElement::Group group, int after, std::string_view text);
    // Keeps the name of an element being opened; returns where it starts in m_Names.
    std::size_t Push(std::string_view name);

    // The bytes not yet passed over (m_Size of them), with room for more; unlike a std::string it
    // is not filled with zeros before it is read into.
    std::unique_ptr<char[]> m_Buffer;
    std::size_t m_Size = 0;
    std::size_t m_Capacity = 0;
    std::size_t m_Pos = 0;
    bool m_Failed = false;
    bool m_InDeclaration = true;  // until the file's first '>'
    bool m_RootDone = false;
    std::vector<Open> m_Stack;
    std::string m_Names;  // the names of the open elements, one after the other
    std::array<int, 4> m_LastKnown{};
    std::vector<BreakpointXMLData>& m_List;
    std::size_t m_Initial;
    std::size_t m_Complete = 0;  // breakpoints read to their end tag
    // The last long text read into each field of each group: the next record's text, when equal,
    // shares its block (file names, language and algorithm identifiers repeat from one to the next).
    std::array<std::array<FieldText, kMostKnownElements>, 4> m_Previous;
    // The same for kept elements, by the known element they follow (slot 0: none).
    std::array<std::array<FieldText, kMostKnownElements>, 4> m_PreviousKept;
    // Each group's known elements (KnownElements), looked up once.
    const std::array<const std::vector<KnownElement>*, 4> m_Known = {
        &KnownElements(KeptElement::Group::kBreakpoint), &KnownElements(KeptElement::Group::kTextPosition),
        &KnownElements(KeptElement::Group::kChecksum), &KnownElements(KeptElement::Group::kAddressLocation)};
};

// How many breakpoint elements a text holds, as a debugger's or Hitmapper's file writes them; a
// count made piece by piece, to make room for the records before they are read.
class BreakpointCounter {
  public:
    void Feed(std::string_view bytes);
    std::size_t Count() const { return m_Count; }

  private:
    static constexpr std::string_view kEnd = "</Breakpoint>";
    std::string m_Tail;
    std::size_t m_Count = 0;
};

// Reads the records of a file with the stream, and with ParseBreakpointXML when the stream gives
// up: read(buffer, size) gives the next bytes (0 at the end), rewind() goes back to the start, and
// readAll() gives the whole file. The file is read twice: first to count its breakpoints, so the
// list grows once, not by doubling (which would hold two copies of it for a moment).
template <typename Read, typename Rewind, typename ReadAll>
bool ReadBreakpointPieces(Read read, Rewind rewind, ReadAll readAll, std::vector<BreakpointXMLData>& list) {
    constexpr std::size_t kPiece = 1 << 22;
    {
        std::unique_ptr<char[]> piece(new char[kPiece]);
        BreakpointCounter counter;
        for (std::size_t got; (got = read(piece.get(), kPiece)) > 0;) {
            counter.Feed(std::string_view(piece.get(), got));
        }
        list.reserve(list.size() + counter.Count());
    }
    rewind();
    {
        BreakpointXMLStream stream(list);
        bool going = true;
        for (std::size_t got; going && (got = read(stream.Space(kPiece), kPiece)) > 0;) {
            going = stream.Commit(got);
        }
        if (going && stream.Finish()) {
            return true;
        }
    }
    return ParseBreakpointXML(readAll(), list);
}

#endif  // HITMAPPER_BREAKPOINTS_BREAKPOINT_XML_STREAM_H_
