// Stage of the post call that later work fills in: the category decision. Until then it leaves the
// post list as it is.
#include "pvs_post.h"

MO_INT32 pvs_post_multi_dstng_category(PVS_HANDLE *p, MO_INT32 count, MO_UINT16, PVS_SRCH_HANDLE *s) {
  if (p == nullptr || s == nullptr) return PVS_ERR_POST_NULL;
  if (count < 0 || count > PVS_LIST_STRINGS) return PVS_ERR_POST_RANGE;
  return PVS_OK;
}
