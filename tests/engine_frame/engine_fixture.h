// An engine handle with its work memory, carved for a page of at most 1920 x 1920 at scale 5.
#ifndef VANTREL_TEST_ENGINE_FIXTURE_H
#define VANTREL_TEST_ENGINE_FIXTURE_H

#include <cstdint>
#include <vector>

#include "mo_api.h"
#include "mo_handle.h"

struct EngineMemory {
    std::vector<std::uint32_t> block = std::vector<std::uint32_t>(MO_HANDLE_SIZE / 4);
    std::vector<std::uint32_t> work;
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block.data());
    MO_UINT32 size = 0;

    explicit EngineMemory(MO_INT32 width = 1920, MO_INT32 height = 1920, MO_INT32 scale = 5)
    {
        mo_create_handle(h, MO_HANDLE_SIZE);
        mo_get_memory_size(h, &size, width, height, scale);
        // Filled with garbage: nothing may rely on the caller clearing the memory.
        work.assign((size + 3) / 4, 0xA5A5A5A5u);
        mo_set_handle(h, bytes(), size);
    }
    MO_UINT8 *bytes() { return reinterpret_cast<MO_UINT8 *>(work.data()); }
    PVS_HANDLE *pvs() { return mo_hb_pvs(h); }
};

#endif
