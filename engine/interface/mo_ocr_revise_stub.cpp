// Placeholder revision dispatch: revises nothing. Replaced by the revision passes.
#include "mo_api.h"

extern "C" MO_INT32 mo_ocr_revise(MO_HANDLE h) { return h == nullptr ? MO_ERROR_INVALID_HANDLE : MO_OK; }
