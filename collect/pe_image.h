// A PE image as the collector reads it from the file's bytes: its machine, its preferred base, its
// sections by name (long names through the COFF string table that follows the symbol table) and
// the PDB file its CodeView record names. Window-free; never reads past the bytes it is given.
#ifndef HITMAPPER_COLLECT_PE_IMAGE_H_
#define HITMAPPER_COLLECT_PE_IMAGE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace collect {

constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMachineI386 = 0x014C;

struct PeSection {
    std::string name;
    std::uint64_t virtualAddress = 0;  // relative to the image's base
    std::uint64_t virtualSize = 0;
    bool code = false;       // holds executable code
    std::string_view bytes;  // the section's bytes in the file (may be shorter than virtualSize)
};

class PeImage {
  public:
    // image: the whole file, or at least its headers. A file that is no PE image gives Valid() false.
    explicit PeImage(std::string_view image);

    bool Valid() const { return m_Valid; }
    std::uint16_t Machine() const { return m_Machine; }
    // The address the image was linked for: debug information names addresses from it.
    std::uint64_t ImageBase() const { return m_ImageBase; }
    const std::vector<PeSection>& Sections() const { return m_Sections; }
    // The bytes of the section of that name; empty when there is none.
    std::string_view Section(std::string_view name) const;
    // Whether [rva, rva + size) lies inside one section of code.
    bool InCode(std::uint64_t rva, std::uint64_t size) const;
    // The PDB file the image's CodeView debug record names ("" when none): the linker's path.
    std::string PdbPath() const;

  private:
    std::string_view m_Image;
    bool m_Valid = false;
    std::uint16_t m_Machine = 0;
    std::uint64_t m_ImageBase = 0;
    std::uint64_t m_DebugDirectory = 0;  // its address relative to the base, and size
    std::uint64_t m_DebugDirectorySize = 0;
    std::vector<PeSection> m_Sections;
};

// The machine a program file is built for, from its first bytes (the DOS and PE headers); 0 when
// they are no PE image.
std::uint16_t ImageMachine(std::string_view headers);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_PE_IMAGE_H_
