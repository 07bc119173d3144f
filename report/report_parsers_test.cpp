// The report's JSON and Cobertura read back by real parsers: Python's json module, and xmllint with
// the Cobertura DTD followed by Python's ElementTree. Native build only (it runs python3 and xmllint).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "report/cobertura_report.h"
#include "report/json_report.h"
#include "testing/report_fixture.h"

namespace report {
namespace {

// What one shell command left behind. The status is the raw value from pclose, not an exit code: 0
// means exited with 0, while an exit code of 1 arrives as 256 on Linux.
struct Output {
    int status;
    std::string text;
};

// Debian's interpreter when there is one: it starts at once, where a version manager's stand-in takes
// seconds.
std::string Python() {
    // The fallback is a bare name, which the shell that popen starts looks up in PATH.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Runs a command through the shell, which splits it into words, so the paths put into it must need
// no quoting. Standard error is merged into the text: when a parser rejects a document, its
// message is what the tests print.
Output Run(const std::string& command) {
    // The encoding is fixed so that what Python prints does not depend on the locale of the
    // machine.
    FILE* pipe = popen(("PYTHONIOENCODING=utf-8 " + command + " 2>&1").c_str(), "r");
    std::string text;
    char buffer[4096];
    // Reads until end of file before pclose, so the child can write everything it has. Appending
    // by length keeps zero bytes too.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    // Initialisers in braces are evaluated left to right; pclose waits for the command to end.
    return {pclose(pipe), text};
}

// The process id keeps test processes that run at the same time from overwriting each other's
// files. Within one process the same name is written anew by each call, so a file is good only
// until the next call with that name.
std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + "hm_report_" + std::to_string(getpid()) + "_" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a command reads it. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Lists a JSON report line by line; fails on anything that is not strict JSON in UTF-8.
const char kJsonLister[] = R"py(
import json, sys
def reject(name):
    raise ValueError('not JSON: ' + name)
with open(sys.argv[1], encoding='utf-8', errors='strict') as f:
    d = json.loads(f.read(), parse_constant=reject)
t = d['totals']
print('totals', t['lines'], t['hit'], t['notHit'], t['percent'])
for f in d['files']:
    print('file', f['path'].encode().hex(), f['fileName'].encode().hex(), f['lines'], f['hit'], f['notHit'],
          f['percent'])
    for h in f['hitLines']:
        print(' hit', h['line'], h['count'])
    for m in f['notHitLines']:
        print(' miss', m)
for r in d['foreignRuns']:
    print('foreign', r['run'], r['messages'])
for l in d['logs']:
    print('log', l['name'].encode().hex(), l['encoding'], l['messages'], l['foreign'], l['cut'], l['cutMessage'])
)py";

// Lists a Cobertura report's attributes and lines as the tools read them.
const char kCoberturaLister[] = R"py(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print('coverage', *(root.get(a) for a in ['line-rate', 'branch-rate', 'lines-covered', 'lines-valid',
      'branches-covered', 'branches-valid', 'complexity', 'version', 'timestamp']))
for s in root.iter('source'):
    print('source', s.text)
for p in root.iter('package'):
    print('package', p.get('name').encode().hex(), p.get('line-rate'), p.get('branch-rate'), p.get('complexity'))
    for c in p.iter('class'):
        print(' class', c.get('filename').encode().hex(), c.get('name') == c.get('filename'), c.get('line-rate'),
              c.get('branch-rate'), c.get('complexity'))
        for l in c.iter('line'):
            print('  line', l.get('number'), l.get('hits'))
)py";

// Gives the same text as encode().hex() in the Python listers: two lower-case digits per byte, so
// "/" is "2f". In this form a line feed or control character in a name cannot break up the
// listing.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned: 0xE8 gives the digits 14 and 8, "e8", where a signed char would
    // be negative and index before the table.
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

// Both files are written while the argument is built, so they exist before the command starts. The
// document is the lister's first argument.
Output ListJson(const std::string& json) {
    return Run(Python() + " " + WriteTemp("json.py", kJsonLister) + " " + WriteTemp("report.json", json));
}

// Validates first and lists only a valid document. Otherwise the validator's own status and
// messages are returned, so a test that checks for status 0 checks the DTD as well.
Output ListCobertura(const std::string& xml) {
    std::string file = WriteTemp("cobertura.xml", xml);
    // The noout option keeps xmllint from echoing the document; dtdvalid names the local DTD to
    // check against.
    Output valid = Run("xmllint --noout --dtdvalid " + testing_support::TestDataPath("coverage-04.dtd") + " " + file);
    if (valid.status != 0) return valid;
    return Run(Python() + " " + WriteTemp("cobertura.py", kCoberturaLister) + " " + file);
}

// A report whose texts hold everything the formats must escape: quotes, backslashes, markup,
// control characters, a character past ASCII and a byte of no UTF-8 character (0x95).
Report HostileReport() {
    Manifest manifest;
    manifest.runId = "1f3a9c02";
    manifest.tracepoints.push_back(
        {1, "x", std::string(".\\d\"q'<&>\t\x01\n\xE8\xA1\xA8\x95\\f.cpp"), 0, 0, "", "Hitmapper 1f3a9c02#1"});
    HitCounts counts;
    // Indexed by tracepoint number: entry 1 holds the 7 hits of tracepoint 1, and no tracepoint
    // here has number 0.
    counts.hits = {0, 7};
    counts.logs.push_back({"a\"\\\x1F.log", LogEncoding::kUtf8, 7, 0, false, ""});
    return MakeReport(manifest, counts);
}

// The path above as the report shows it: '/' for '\', U+FFFD for the stray byte.
const std::string kHostileShown = "d\"q'<&>\t\x01\n\xE8\xA1\xA8\xEF\xBF\xBD/f.cpp";
// The path shown above without its last part, "/f.cpp"; Cobertura uses it as the package name. The
// two must change together.
const std::string kHostileFolderShown = "d\"q'<&>\t\x01\n\xE8\xA1\xA8\xEF\xBF\xBD";

TEST(ReportParsers, PythonReadsTheJsonLineByLine) {
    Output listed = ListJson(FormatJson(testing_support::FixtureReport()));
    ASSERT_EQ(listed.status, 0) << listed.text;
    // Files come worst first: 0 of 1, 2 of 3, then 1 of 1. The share is rounded down, so 2 of 3
    // gives 66.6, not 66.7.
    EXPECT_EQ(listed.text,
              "totals 5 3 2 60.0\n"
              "file " +
                  Hex("src/missing.cpp") + " " + Hex(".\\src\\missing.cpp") +
                  " 1 0 1 0.0\n"
                  " miss 4\n"
                  "file " +
                  Hex("src/calc.cpp") + " " + Hex(".\\src\\calc.cpp") +
                  " 3 2 1 66.6\n"
                  " hit 10 3\n"
                  " hit 12 3\n"
                  " miss 15\n"
                  "file " +
                  Hex("src/R&D/\xE8\xA1\xA8.cpp") + " " + Hex(".\\src\\R&D\\\xE8\xA1\xA8.cpp") +
                  " 1 1 0 100.0\n"
                  " hit 1 1\n"
                  "foreign 0badf00d 2\n"
                  "log " +
                  Hex("debug_pane_utf8.txt") + " UTF-8 9 2 True Hitmapper 1f3a9c02#1\n");
}

TEST(ReportParsers, PythonReadsHostileTextsBackFromTheJson) {
    Output listed = ListJson(FormatJson(HostileReport()));
    ASSERT_EQ(listed.status, 0) << listed.text;
    // The path is shown with '/', while fileName keeps its leading ".\" and backslashes; both get
    // U+FFFD for the stray byte. U+0001 survives, which needs an escape, as Python's json refuses
    // raw control characters in strings. The log line ends in a space because its last field is
    // empty.
    EXPECT_EQ(listed.text,
              "totals 1 1 0 100.0\n"
              "file " +
                  Hex(kHostileShown) + " " +
                  Hex("." + std::string("\\d\"q'<&>\t\x01\n\xE8\xA1\xA8\xEF\xBF\xBD\\f.cpp")) +
                  " 1 1 0 100.0\n"
                  " hit 1 7\n"
                  "log " +
                  Hex("a\"\\\x1F.log") + " UTF-8 7 0 False \n");
}

TEST(ReportParsers, TheCoberturaIsValidAndReadsAsTheReport) {
    Output listed = ListCobertura(FormatCobertura(testing_support::FixtureReport(), "C:\\work\\sln", 1700000000000));
    ASSERT_EQ(listed.status, 0) << listed.text;
    // Unlike the JSON, classes are listed here with calc.cpp before missing.cpp. Package src joins
    // both files, 2 of 4 lines, hence 0.5000; rates are cut to four decimals, so 2 of 3 is 0.6666.
    EXPECT_EQ(listed.text,
              "coverage 0.6000 0 3 5 0 0 0 Hitmapper 1700000000000\n"
              "source C:\\work\\sln\n"
              "package " +
                  Hex("src") +
                  " 0.5000 0 0\n"
                  " class " +
                  Hex("src/calc.cpp") +
                  " True 0.6666 0 0\n"
                  "  line 10 3\n"
                  "  line 12 3\n"
                  "  line 15 0\n"
                  " class " +
                  Hex("src/missing.cpp") +
                  " True 0.0000 0 0\n"
                  "  line 4 0\n"
                  "package " +
                  Hex("src/R&D") +
                  " 1.0000 0 0\n"
                  " class " +
                  Hex("src/R&D/\xE8\xA1\xA8.cpp") +
                  " True 1.0000 0 0\n"
                  "  line 1 1\n");
}

TEST(ReportParsers, HostileNamesKeepTheCoberturaValid) {
    Output listed = ListCobertura(FormatCobertura(HostileReport(), "C:\\a&b <c>", 1));
    ASSERT_EQ(listed.status, 0) << listed.text;
    // XML 1.0 holds no U+0001: it becomes U+FFFD; tab and line feed come back as they were.
    std::string shown = kHostileShown, folder = kHostileFolderShown;
    // One byte becomes three. The tab and line feed stay: a parser turns raw ones in an attribute
    // into spaces, so the hex comparison also shows that they were written as character
    // references.
    shown.replace(shown.find('\x01'), 1, "\xEF\xBF\xBD");
    folder.replace(folder.find('\x01'), 1, "\xEF\xBF\xBD");
    EXPECT_EQ(listed.text,
              "coverage 1.0000 0 1 1 0 0 0 Hitmapper 1\n"
              "source C:\\a&b <c>\n"
              "package " +
                  Hex(folder) +
                  " 1.0000 0 0\n"
                  " class " +
                  Hex(shown) +
                  " True 1.0000 0 0\n"
                  "  line 1 7\n");
}

// Lists what the collector adds to a JSON report: the program and the lines without code.
const char kCollectedJsonLister[] = R"py(
import json, sys
def reject(name):
    raise ValueError('not JSON: ' + name)
with open(sys.argv[1], encoding='utf-8', errors='strict') as f:
    d = json.loads(f.read(), parse_constant=reject)
p = d['program']
print('program', p['command'].encode().hex(), p['end'], p.get('exitCode'), p.get('exception'), p['mode'],
      p.get('maxHits'), p['programSeconds'], p['symbolSeconds'], p['collectorSeconds'])
print('modules', p['noDebugInformation'], p['optimised'], p['unmatchedFiles'])
print('totals', d['totals']['lines'], d['totals']['hit'])
for n in d['noCode']:
    print('noCode', n['path'], n['fileName'].encode().hex(), n['reason'], n['lines'])
)py";

TEST(ReportParsers, PythonReadsTheProgramAndTheLinesWithoutCodeFromTheJson) {
    Report report = testing_support::CollectedFixtureReport();
    report.program->command = "t\"\\\x01\xE8\xA1\xA8.exe";
    // Qualified because a test body is a member of a class derived from testing::Test, whose own
    // Run would be found first.
    Output listed = report::Run(Python() + " " + WriteTemp("collected.py", kCollectedJsonLister) + " " +
                                WriteTemp("collected.json", FormatJson(report)));
    ASSERT_EQ(listed.status, 0) << listed.text;
    // A crashed program has an exception code and no exit code, which the lister prints as None.
    // The four lines without code are listed apart and are not among the 4 lines of the totals.
    EXPECT_EQ(listed.text, "program " + Hex("t\"\\\x01\xE8\xA1\xA8.exe") +
                               " crashed None 0xC0000005 count 1000 1.5 0.25 1.75\n"
                               "modules ['helper.dll'] ['fast.dll'] ['src/dll/plugin.cpp']\n"
                               "totals 4 2\n"
                               "noCode src/calc.cpp " +
                               Hex(".\\src\\calc.cpp") +
                               " noCodeAtLine [14, 21]\n"
                               "noCode src/dll/plugin.cpp " +
                               Hex(".\\src\\dll\\plugin.cpp") + " fileNotLoaded [1, 2]\n");
}

}  // namespace
}  // namespace report
