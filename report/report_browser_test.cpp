// The HTML report opened in a real browser: headless Chromium renders the page, runs its script and
// dumps the resulting DOM, which is checked for the totals, a hit and a missed line, and the
// sorting of the file table. Native build only; Chromium comes from scripts/setup.sh.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "report/html_report.h"
#include "testing/report_fixture.h"

namespace report {
namespace {

class ReportBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "hm_report_browser_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern + "/";
        ASSERT_EQ(std::system("command -v chromium >/dev/null"), 0) << "chromium is missing: run scripts/setup.sh";
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    // The DOM of the page after its scripts ran, as the browser serialises it.
    std::string RenderedDom(const std::string& page) {
        const std::string file = m_Folder + "report.html";
        std::ofstream(file, std::ios::binary) << page;
        const std::string profile = m_Folder + "profile-" + std::to_string(++m_Runs);
        std::string command =
            "chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
            "--disable-background-networking --disable-component-update --disable-sync --user-data-dir=" +
            profile + " --dump-dom file://" + file + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string dom;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) dom.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0);
        return dom;
    }

    static std::string FixturePage() {
        return FormatHtml(testing_support::FixtureReport(), testing_support::FixtureSource,
                          testing_support::FixtureCp932ToUtf8);
    }

  private:
    std::string m_Folder;
    int m_Runs = 0;
};

bool Has(const std::string& dom, const std::string& part) {
    return dom.find(part) != std::string::npos;
}

TEST_F(ReportBrowserTest, ShowsTheTotalsAndTheLinesAfterItsScriptRan) {
    const std::string dom = RenderedDom(FixturePage());
    ASSERT_FALSE(dom.empty());
    EXPECT_TRUE(Has(dom, "id=\"total-lines\">5</dd>"));
    EXPECT_TRUE(Has(dom, "id=\"total-hit\">3</dd>"));
    EXPECT_TRUE(Has(dom, "id=\"total-not-hit\">2</dd>"));
    EXPECT_TRUE(Has(dom, "id=\"total-percent\">60.0%</div>"));
    EXPECT_TRUE(Has(dom,
                    "<tr class=\"hit\" data-line=\"10\" data-count=\"3\"><td class=\"ln\" title=\"#1 changed\">10</td>"
                    "<td class=\"cnt\">3</td><td class=\"src\">    int result = a - b;</td></tr>"));
    EXPECT_TRUE(
        Has(dom,
            "<tr class=\"miss\" data-line=\"15\" data-count=\"0\"><td class=\"ln\" title=\"#8 changed\">15</td>"
            "<td class=\"cnt\">0</td><td class=\"src\">int Multiply(int a, int b) { return a * b; }</td></tr>"));
    // The script ran: it marked the table and made its headers reachable by keyboard.
    EXPECT_TRUE(Has(dom, "<table class=\"files\" id=\"files\" data-sortable=\"ready\">"));
    EXPECT_TRUE(Has(dom, "<th data-type=\"text\" tabindex=\"0\">"));
}

TEST_F(ReportBrowserTest, SortsTheFileTableByTheClickedHeader) {
    // Clicks the headers as a person would and writes the file order after each click into the page.
    const char kDriver[] = R"js(<script>
(function () {
  var table = document.getElementById('files');
  var headers = table.tHead.rows[0].cells;
  function order() {
    return Array.prototype.map.call(table.tBodies[0].rows, function (row) {
      return row.cells[0].getAttribute('data-v');
    }).join(',');
  }
  var log = ['initial ' + order()];
  headers[0].click(); log.push('name ' + order() + ' ' + headers[0].getAttribute('aria-sort'));
  headers[0].click(); log.push('name ' + order() + ' ' + headers[0].getAttribute('aria-sort'));
  headers[2].click(); log.push('hit ' + order() + ' ' + headers[2].getAttribute('aria-sort'));
  headers[4].click(); log.push('percent ' + order() + ' ' + headers[4].getAttribute('aria-sort'));
  var out = document.createElement('pre');
  out.id = 'sort-log';
  out.textContent = log.join('|');
  document.body.appendChild(out);
})();
</script>
)js";
    std::string page = FixturePage();
    page.insert(page.rfind("</body>"), kDriver);
    const std::string dom = RenderedDom(page);
    const std::string table = "src/R&amp;D/\xE8\xA1\xA8.cpp";
    EXPECT_TRUE(Has(dom,
                    "<pre id=\"sort-log\">"
                    "initial src/missing.cpp,src/calc.cpp," +
                        table + "|name " + table +
                        ",src/calc.cpp,src/missing.cpp ascending"
                        "|name src/missing.cpp,src/calc.cpp," +
                        table +
                        " descending"
                        "|hit src/missing.cpp," +
                        table +
                        ",src/calc.cpp ascending"
                        "|percent src/missing.cpp,src/calc.cpp," +
                        table + " ascending</pre>"))
        << dom.substr(dom.find("<pre"));
}

}  // namespace
}  // namespace report
