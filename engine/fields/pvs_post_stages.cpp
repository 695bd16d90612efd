// Stages of the post call that later work fills in: the name choice and the joins of strings that
// continue each other. Until then each leaves the post list as it is.
#include "pvs_post.h"

MO_INT32 pvs_post_dstng_name(PVS_STRING *list, MO_INT32, PVS_SRCH_HANDLE *s, MO_INT32 *position, PVS_HANDLE *p) {
  if (list == nullptr || s == nullptr || position == nullptr || p == nullptr) return PVS_ERR_POST_NULL;
  *position = -1;
  return PVS_OK;
}

MO_INT32 pvs_post_join_string(PVS_STRING *list, MO_INT32, MO_INT32, MO_INT32, MO_INT32, MO_INT32, MO_INT32, MO_INT32,
                              MO_INT32, PVS_SRCH_HANDLE *s, PVS_HANDLE *p) {
  return list == nullptr || s == nullptr || p == nullptr ? PVS_ERR_POST_NULL : 0;
}

MO_INT32 pvs_post_join_conjunction_string(PVS_STRING *list, MO_INT32, PVS_SRCH_HANDLE *s, PVS_HANDLE *p) {
  return list == nullptr || s == nullptr || p == nullptr ? PVS_ERR_POST_NULL : PVS_OK;
}
