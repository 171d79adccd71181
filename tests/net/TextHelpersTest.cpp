// Header lists, URL splitting, HTTP dates and the token cutter.
#include "net/CutToken.h"
#include "net/ENetException.h"
#include "net/HttpDate.h"
#include "net/TNetHeaderInfo.h"
#include "net/TNetHeaderList.h"
#include "net/TNetURI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace net;

TEST(CutToken, CutsAtTheFirstDelimiterAndRemovesThroughIt) {
    std::string text = "a: b: c";
    EXPECT_EQ(CutToken(text, ": ", true), "a");
    EXPECT_EQ(text, "b: c");
    EXPECT_EQ(CutToken(text, ": ", false), "b");
    EXPECT_EQ(text, "b: c");
    EXPECT_EQ(CutToken(text, "#", true), "b: c");
    EXPECT_EQ(text, "");
}

TEST(HeaderList, NamesMatchWithoutCaseAndBlanksBeforeTheColonDoNotMatch) {
    TNetHeaderList list;
    list.Add("content-TYPE: text/plain");
    list.Add("Server : nginx");
    list.Add("no colon here");
    EXPECT_EQ(list.FindName("Content-Type"), 0);
    EXPECT_EQ(list.NameOfLine(0), "CONTENT-TYPE");
    EXPECT_EQ(list.ValueOf("CONTENT-type"), "text/plain");
    EXPECT_EQ(list.FindName("Server"), -1);
    EXPECT_EQ(list.NameOfLine(1), "SERVER ");
    EXPECT_EQ(list.NameOfLine(2), "");
    EXPECT_EQ(list.ValueOfLine(-1), "");
}

TEST(HeaderList, ContinuationLinesJoinWithOneBlank) {
    TNetHeaderList list;
    list.Add("X-Long: first part");
    list.Add("   second part");
    list.Add("\tthird");
    list.Add("X-Other: ends with blank ");
    list.Add(" next");
    list.Add("X-Empty:");
    list.Add("  only continuation");
    EXPECT_EQ(list.ValueOf("x-long"), "first part second part third");
    EXPECT_EQ(list.ValueOf("X-Other"), "ends with blank next");
    EXPECT_EQ(list.ValueOf("X-Empty"), "only continuation");
}

TEST(HeaderList, StoreValueReplacesFoldsAndDeletes) {
    TNetHeaderList list;
    list.Add("A: 1");
    list.Add("B: old");
    list.Add(" continued");
    list.Add("C: 3");
    list.StoreValue("b", "new");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], "b: new");
    list.StoreValue("D", "4");
    EXPECT_EQ(list[3], "D: 4");
    list.StoreValue("A", "");
    EXPECT_EQ(list.FindName("A"), -1);
    EXPECT_EQ(list.Count(), 3);

    const std::string words =
        "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu "
        "xi omicron pi rho sigma tau";
    list.StoreValue("Long", words);
    const int at = list.FindName("Long");
    ASSERT_GE(at, 0);
    ASSERT_TRUE(at + 1 < list.Count());
    EXPECT_LE(list[at].size(), TNetHeaderList::FoldWidth);
    EXPECT_EQ(list[at + 1].front(), ' ');
    EXPECT_EQ(list.ValueOf("Long"), words);
}

TEST(HeaderList, FoldingNeverBreaksInsideDoubleQuotes) {
    const std::string quoted = "\"" + std::string(40, 'a') + " " + std::string(40, 'b') + "\"";
    const auto lines = TNetHeaderList::FoldHeaderLine("X: " + quoted + " tail");
    std::vector<std::string> expected = {"X:", " " + quoted, " tail"};
    EXPECT_EQ(lines, expected);
    TNetHeaderList list;
    for (const auto& line : lines)
        list.Add(line);
    EXPECT_EQ(list.ValueOf("x"), quoted + " tail");
    EXPECT_EQ(TNetHeaderList::FoldHeaderLine("Short: value  ").front(), "Short: value");
}

TEST(HeaderInfo, WriteToListsFieldsInOrderAndParseFromTakesThemApart) {
    TNetHeaderInfo info;
    TNetHeaderList lines;
    info.WriteTo(lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "Accept: text/html, */*");
    EXPECT_EQ(lines[1], "User-Agent: Mozilla/3.0 (compatible; Quarvel Library)");

    info.Username = "Aladdin";
    info.Password = "open sesame";
    info.ContentRangeStart = 100;
    info.Referer = "http://r/";
    info.ExtraHeaders.Add("X-Extra: 1");
    info.WriteTo(lines);
    std::vector<std::string> expected = {"Accept: text/html, */*",
                                         "Referer: http://r/",
                                         "User-Agent: Mozilla/3.0 (compatible; Quarvel Library)",
                                         "Range: bytes=100-",
                                         "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==",
                                         "X-Extra: 1"};
    EXPECT_EQ(lines.Lines(), expected);

    TNetHeaderList reply;
    for (const char* line :
         {"Server: test", "Content-Length: 1234", "Transfer-Encoding: chunked",
          "Content-Range: bytes 5-10/20", "Location: /x", "X-Keep: yes", "Connection: close"})
        reply.Add(line);
    TNetHeaderInfo parsed;
    parsed.ParseFrom(reply);
    EXPECT_EQ(parsed.Server, "test");
    EXPECT_EQ(parsed.ContentLength, 1234);
    EXPECT_TRUE(parsed.HasContentLength);
    EXPECT_EQ(parsed.ContentRangeStart, 5u);
    EXPECT_EQ(parsed.ContentRangeEnd, 10u);
    EXPECT_EQ(parsed.Location, "/x");
    EXPECT_EQ(parsed.Connection, "close");
    EXPECT_EQ(parsed.Accept, "text/html, */*");
    std::vector<std::string> extra = {"Transfer-Encoding: chunked", "X-Keep: yes"};
    EXPECT_EQ(parsed.ExtraHeaders.Lines(), extra);

    TNetHeaderList bad;
    bad.Add("Content-Length: -5");
    parsed.ParseFrom(bad);
    EXPECT_EQ(parsed.ContentLength, 0);
    EXPECT_FALSE(parsed.HasContentLength);
    bad.Add("Content-Range: bytes x-1/2");
    EXPECT_THROW(parsed.ParseFrom(bad), EConvertError);
}

TEST(SplitUrl, SplitsEveryPartAsWritten) {
    auto p = TNetURI::SplitUrl("http://example.com:8080/a/b.swf#top");
    EXPECT_EQ(p.Scheme, "http");
    EXPECT_EQ(p.Host, "example.com");
    EXPECT_EQ(p.Port, "8080");
    EXPECT_EQ(p.Path, "/a/");
    EXPECT_EQ(p.Document, "b.swf");
    EXPECT_EQ(p.Fragment, "top");

    p = TNetURI::SplitUrl("http://example.com");
    EXPECT_EQ(p.Host, "example.com");
    EXPECT_EQ(p.Path, "/");
    EXPECT_EQ(p.Document, "");
    EXPECT_EQ(p.Port, "");

    p = TNetURI::SplitUrl("http:\\\\host\\dir\\movie.swf");
    EXPECT_EQ(p.Host, "host");
    EXPECT_EQ(p.Path, "/dir/");
    EXPECT_EQ(p.Document, "movie.swf");

    p = TNetURI::SplitUrl("http://h/cgi/get?file=a/b.swf&x=%20");
    EXPECT_EQ(p.Path, "/cgi/get?file=a/");
    EXPECT_EQ(p.Document, "b.swf&x=%20");
    EXPECT_EQ(p.Path + p.Document, "/cgi/get?file=a/b.swf&x=%20");

    p = TNetURI::SplitUrl("dir/file.swf");
    EXPECT_EQ(p.Scheme, "");
    EXPECT_EQ(p.Host, "");
    EXPECT_EQ(p.Path, "/dir/");
    EXPECT_EQ(p.Document, "file.swf");

    p = TNetURI::SplitUrl("https://[::1]:8443/x.swf");
    EXPECT_EQ(p.Host, "[::1]");
    EXPECT_EQ(p.Port, "8443");
    p = TNetURI::SplitUrl("http://[fe80::1]/");
    EXPECT_EQ(p.Host, "[fe80::1]");
    EXPECT_EQ(p.Port, "");
}

class HttpDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz)
            savedTz_ = tz;
        setZone("UTC0");
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void setZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    static std::string text(TDateTime value) {
        int y, mo, d, h, mi, s;
        DecodeDateTime(value, y, mo, d, h, mi, s);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        return buffer;
    }

private:
    bool hadTz_ = false;
    std::string savedTz_;
};

TEST_F(HttpDateTest, ReadsTheFullFormInGreenwichAndLocalTime) {
    EXPECT_EQ(text(ReadHttpDate("Sun, 06 Nov 1994 08:49:37 GMT")), "1994-11-06 08:49:37");
    EXPECT_EQ(text(ReadHttpDate("  sun, 06 nov 1994 08:49:37 GMT  ")), "1994-11-06 08:49:37");
    EXPECT_EQ(text(ReadHttpDate("06 Nov 1994 08:49:37 GMT")), "1994-11-06 08:49:37");
    EXPECT_EQ(text(ReadHttpDate("Sun, 06 Nov 1994")), "1994-11-06 00:00:00");
    setZone("CET-1");
    EXPECT_EQ(text(ReadHttpDate("Sun, 06 Nov 1994 08:49:37 GMT")), "1994-11-06 09:49:37");
    setZone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(text(ReadHttpDate("Wed, 01 Jul 2020 12:00:00 GMT")), "2020-07-01 08:00:00");
}

TEST_F(HttpDateTest, NumericZonesAreSubtractedToReachGreenwich) {
    EXPECT_EQ(text(ReadHttpDate("Sun, 06 Nov 1994 10:49:37 +0200")), "1994-11-06 08:49:37");
    EXPECT_EQ(text(ReadHttpDate("Sun, 06 Nov 1994 03:19:37 -0530")), "1994-11-06 08:49:37");
    EXPECT_EQ(text(ReadHttpDate("Sun, 06 Nov 1994 08:49:37 +xx00")), "1994-11-06 08:49:37");
}

TEST_F(HttpDateTest, TwoDigitYearsAndOddFields) {
    EXPECT_EQ(text(ReadHttpDate("Fri, 31 Dec 99 23:59:59 GMT")), "1999-12-31 23:59:59");
    EXPECT_EQ(text(ReadHttpDate("Sat, 05 Feb 05 01:02:03 GMT")), "2005-02-05 01:02:03");
    EXPECT_EQ(text(ReadHttpDate("Mon, xx Jan 2001 00:00:00 GMT")), "2001-01-01 00:00:00");
    EXPECT_EQ(text(ReadHttpDate("Mon, 01 Jan 2001 aa:10:bb GMT")), "2001-01-01 00:10:00");
}

TEST_F(HttpDateTest, UnreadableDatesGiveZero) {
    EXPECT_EQ(ReadHttpDate(""), 0);
    EXPECT_EQ(ReadHttpDate("   "), 0);
    EXPECT_EQ(ReadHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 0);
    EXPECT_EQ(ReadHttpDate("Sun Nov  6 08:49:37 1994"), 0);
    EXPECT_EQ(ReadHttpDate("Sun, 30 Feb 1994 08:49:37 GMT"), 0);
    EXPECT_EQ(ReadHttpDate("Sun, 06 Nov 1994 25:49:37 GMT"), 0);
    EXPECT_EQ(ReadHttpDate("garbage"), 0);
}
