// How a run ended, as the drivers tell it beside the result file, and their trace.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>

#include "NcafDrivers.h"
#include "PixelBlock.h"
#include "RecognitionDrivers.h"
#include "fake_engine.h"

namespace {

namespace fs = std::filesystem;

int refuse(const MO_UINT8 *, MO_UINT32)
{
    return 1;
}

struct OutcomeCase {
    const char *what;
    std::function<void(const DriverDirs &, NcafEngine &)> arrange;
    NcafOutcome::Kind kind;
    std::string detail;  // "$BUNDLE" and "$HOME" stand for the run's folders
    std::string file;    // the result file afterwards
};

TEST(RunOutcome, TellsEachEndingApart)
{
    const OutcomeCase cases[] = {
        {"fields", [](const DriverDirs &, NcafEngine &) { fakeCard().post = {field(1, "111")}; }, NcafOutcome::Read, "",
         "TEL:111\n"},
        {"no string detected", [](const DriverDirs &, NcafEngine &) { fakeCard().count = 0; }, NcafOutcome::NoText,
         "no string detected", ""},
        {"strings without a field", [](const DriverDirs &, NcafEngine &) { fakeCard().post = {field(0, "x")}; },
         NcafOutcome::NoText, "no field found", ""},
        {"failing engine call", [](const DriverDirs &, NcafEngine &) { fakeCard().fail = "ocr_get_char"; },
         NcafOutcome::EngineFailure, "Error@mo_ocr_get_char(ret:=MO_NG)", ""},
        {"failing call of an unclosed console line",
         [](const DriverDirs &, NcafEngine &e) {
             fakeCard().post = {field(1, "111")};
             e.post_get_category = [](MO_HANDLE, MO_UINT32 *, MO_INT32) -> MO_INT32 { return MO_NG; };
         },
         NcafOutcome::EngineFailure, "Error@mo_post_get_category(ret:=MO_NG)", ""},
        {"missing dictionary", [](const DriverDirs &d, NcafEngine &) { fs::remove(fs::path(d.bundle) / "nc_l.a"); },
         NcafOutcome::DictionaryFailure, "cannot open $BUNDLE/nc_l.a: No such file or directory", ""},
        {"dictionary failing its check", [](const DriverDirs &, NcafEngine &e) { e.validate_recognition_dic = refuse; },
         NcafOutcome::DictionaryFailure, "invalid dictionary $BUNDLE/pvsdicbig_l.dic", ""},
        {"result folder that is a file",
         [](const DriverDirs &d, NcafEngine &) {
             fs::remove_all(fs::path(d.home) / "tmp");
             std::ofstream(fs::path(d.home) / "tmp") << "in the way";
         },
         NcafOutcome::ResultFileFailure, "cannot write $HOME/tmp/result.txt: Not a directory", "<missing>"},
    };
    for (const OutcomeCase &c : cases) {
        SCOPED_TRACE(c.what);
        fakeCard() = FakeCard{};
        const DriverDirs dirs = makeDriverDirs("RunOutcome", false);
        NcafEngine engine = fakeEngine();
        c.arrange(dirs, engine);
        std::string detail = c.detail;
        for (const auto &[mark, path] : {std::pair{std::string("$BUNDLE"), dirs.bundle}, {"$HOME", dirs.home}})
            if (const size_t at = detail.find(mark); at != std::string::npos) detail.replace(at, mark.size(), path);
        NcafOutcome outcome;
        EXPECT_EQ(runFake(dirs, false, &outcome, &engine), c.file);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.detail, detail);
    }
}

QStringList traced;

void keepTrace(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (context.category != nullptr && QByteArray(context.category) == lcNcafTrace().categoryName()) traced << text;
}

// A run over the shipped dictionaries that the engine refuses (a page below its size):
// progress lines, dictionary paths and the failing call.
void refusedRun(const RecognitionDrivers &d, const DriverDirs &dirs)
{
    std::vector<uint8_t> block = smallWhiteBlock();
    ASSERT_FALSE(block.empty());
    d.applyNcaf_en(dirs.home, VANTREL_RESOURCE_DIR, block.data(), block.data() + kPixelBlockHeader, 64, 32);
}

TEST(DriverTrace, NothingOnTheConsoleUnlessItsCategoryIsOn)
{
    const DriverDirs dirs = makeDriverDirs("DriverTrace", false);
    // the drivers as the program's recognition request gets them
    const auto d = engineRecognitionDrivers(QString::fromStdString(dirs.home), VANTREL_RESOURCE_DIR);
    ::testing::internal::CaptureStderr();
    refusedRun(*d, dirs);
    std::fflush(stderr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    traced.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepTrace);
    QLoggingCategory::setFilterRules(QStringLiteral("vantrel.recognition.trace.debug=true"));
    refusedRun(*d, dirs);
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_TRUE(traced.contains("handle_size:68")) << traced.join('\n').toStdString();
    EXPECT_TRUE(traced.contains(QString(VANTREL_RESOURCE_DIR) + "/nc_l.a"));
    EXPECT_TRUE(traced.contains("Error@mo_dtstr_multi(ret:=MO_ERROR_INVALID_PARAMETER)"));
    EXPECT_TRUE(traced.filter("p_bmp_buff:").size() == 1);
}

}  // namespace
