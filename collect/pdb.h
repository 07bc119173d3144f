// What a PDB file records of how its code was compiled: each compiland's build record (its folder,
// source and command line) and its functions' frame records, read from the multi-stream file's
// debug-information and id streams. Window-free; damaged data ends what is read there.
#ifndef HITMAPPER_COLLECT_PDB_H_
#define HITMAPPER_COLLECT_PDB_H_

#include <functional>
#include <string>
#include <string_view>

namespace collect {

// True when a compiler's command line (gcc's producer string, a build record's arguments, quoted
// or not) asks for optimisation: its last -O or /O option is anything but -O0 or /Od.
bool CommandLineOptimised(std::string_view commandLine);

// Whether a compiland of the program's own code was built optimised: by its build record's command
// line, or, where it has none, by its functions' frame records (a function optimised for speed).
// ownSource answers whether a compiland's source (its folder and file joined) is the program's own;
// compilands without a build record count as its own.
bool PdbOptimised(std::string_view pdb, const std::function<bool(const std::string& source)>& ownSource);

}  // namespace collect

#endif  // HITMAPPER_COLLECT_PDB_H_
