// Stages of the post call that later work fills in: the category decision and the joins over two
// lines with the removal of doubtful strings. Until then each leaves the post list as it is.
#include "pvs_post.h"

MO_INT32 pvs_post_multi_dstng_category(PVS_HANDLE *p, MO_INT32 count, MO_UINT16, PVS_SRCH_HANDLE *s) {
  if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
  if (count < 0 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
  return PVS_OK;
}

MO_INT32 mo_post_reaches_two_lines(MO_HANDLE h, MO_UINT16) { return h == nullptr ? MO_ERROR_INVALID_HANDLE : MO_OK; }

MO_INT32 mo_post_remove_category(MO_HANDLE h, MO_UINT16) { return h == nullptr ? MO_ERROR_INVALID_HANDLE : MO_OK; }
