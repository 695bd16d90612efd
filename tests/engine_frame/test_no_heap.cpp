// The engine allocates nothing: counted at run time and checked in the library's symbols.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "dic_writer.h"
#include "engine_fixture.h"

namespace {
std::atomic<long> g_news{0};
}

// The replacements below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t n)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t n)
{
    return operator new(n);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(NoHeap, AFullRecognitionSequenceAllocatesNothing)
{
    std::vector<std::uint32_t> block(MO_HANDLE_SIZE / 4);
    std::vector<std::uint32_t> work(4285132 / 4);
    std::vector<MO_UINT8> page(640 * 480, 200);
    // A valid recognition dictionary, written before allocations are counted.
    vantrel::dic::Image img;
    img.rank = vantrel::dic::linear_rank(100);
    std::vector<MO_UINT8> dic = vantrel::dic::write(img);
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block.data());

    const long before = g_news.load();
    MO_INT32 hs = 0, busy = 0, n = 0;
    MO_UINT32 size = 0;
    ASSERT_EQ(mo_get_handle_size(&hs), MO_OK);
    ASSERT_EQ(mo_create_handle(h, static_cast<MO_UINT32>(hs)), MO_OK);
    ASSERT_EQ(mo_get_memory_size(h, &size, 1920, 1920, 5), MO_OK);
    ASSERT_EQ(mo_set_handle(h, reinterpret_cast<MO_UINT8 *>(work.data()), size), MO_OK);
    ASSERT_EQ(mo_set_language(h, 9, dic.data(), dic.data(), nullptr), MO_OK);
    ASSERT_EQ(mo_ocr_all_init(h, 1), MO_OK);
    ASSERT_EQ(mo_ocr_init(h, page.data(), 640, 480, 10, 10, 609, 10, 609, 109, 10, 109, 0, 16, 2), MO_OK);
    // The outcome depends on the recogniser and its dictionary; only the allocations count here.
    for (int guard = 0; guard < 10000 && mo_ocr_get_status(h, &busy) == MO_OK && busy; ++guard)
        if (mo_ocr_sub(h) != MO_OK) break;
    ASSERT_EQ(mo_ocr_get_num(h, &n, 0), MO_OK);
    ASSERT_EQ(mo_get_vcard_status(h, &busy), MO_OK);
    ASSERT_EQ(mo_close_handle(h), MO_OK);
    EXPECT_EQ(g_news.load(), before);
}

// Symbols the engine library must not reference: C and C++ allocation, exceptions.
TEST(NoHeap, LibraryReferencesNoAllocator)
{
    const std::string archive = std::string(VANTREL_BINARY_DIR) + "/lib/libvantrel_engine.a";
    const std::string cmd = "nm -u --format=just-symbols '" + archive + "' 2>/dev/null";
    FILE *pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const char *forbidden[] = {"malloc",
                               "calloc",
                               "realloc",
                               "free",
                               "aligned_alloc",
                               "posix_memalign",
                               "_Znwm",
                               "_Znam",
                               "_ZnwmRKSt9nothrow_t",
                               "_ZnamRKSt9nothrow_t",
                               "_ZdlPv",
                               "_ZdaPv",
                               "_ZdlPvm",
                               "_ZdaPvm",
                               "__cxa_allocate_exception",
                               "__cxa_throw",
                               "fopen",
                               "open"};
    std::vector<std::string> found;
    char line[512];
    int symbols = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string sym(line);
        while (!sym.empty() && (sym.back() == '\n' || sym.back() == '\r'))
            sym.pop_back();
        ++symbols;
        for (const char *f : forbidden)
            if (sym == f) found.push_back(sym);
    }
    const int status = pclose(pipe);
    ASSERT_EQ(status, 0) << "nm failed on " << archive;
    EXPECT_GT(symbols, 0);
    EXPECT_TRUE(found.empty()) << "engine references " << found.front();
}

}  // namespace
