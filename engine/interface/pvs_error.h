/* Engine error codes of the pvs_ layer: 0x8000KKMM, KK the kind, MM the module. */
#ifndef VANTREL_PVS_ERROR_H
#define VANTREL_PVS_ERROR_H

#include "mo_api.h"

/* Success of a pvs_ call. */
#define PVS_OK 0

/* Kinds */
#define PVS_KIND_NULL 0x21    /* a required pointer is missing */
#define PVS_KIND_RANGE 0x22   /* an argument or a count is out of range */
#define PVS_KIND_SEARCH 0x23  /* internal inconsistency of the word search */
#define PVS_KIND_AREA 0x24    /* work area missing or table full */
#define PVS_KIND_LOOKUP 0x33  /* a dictionary lookup failed */
#define PVS_KIND_NO_SLOT 0x34 /* no free string slot */

/* Modules */
#define PVS_MOD_WORKSIZE 0x01
#define PVS_MOD_LINE 0x10
#define PVS_MOD_CHARTYPE 0x70
#define PVS_MOD_CORE 0x50
#define PVS_MOD_SEARCH 0x80

/* The engine code of a kind and a module, and the codes of the core, work-size and post modules. */
#define PVS_ERROR(kind, module) ((MO_INT32)(0x80000000u | ((MO_UINT32)(kind) << 8) | (MO_UINT32)(module)))

#define PVS_ERR_CORE_NULL PVS_ERROR(PVS_KIND_NULL, PVS_MOD_CORE)           /* 0x80002150 */
#define PVS_ERR_CORE_RANGE PVS_ERROR(PVS_KIND_RANGE, PVS_MOD_CORE)         /* 0x80002250 */
#define PVS_ERR_CORE_NO_AREA PVS_ERROR(PVS_KIND_AREA, PVS_MOD_CORE)        /* 0x80002450 */
#define PVS_ERR_CORE_NO_SLOT PVS_ERROR(PVS_KIND_NO_SLOT, PVS_MOD_CORE)     /* 0x80003450 */
#define PVS_ERR_WORKSIZE_NULL PVS_ERROR(PVS_KIND_NULL, PVS_MOD_WORKSIZE)   /* 0x80002101 */
#define PVS_ERR_WORKSIZE_RANGE PVS_ERROR(PVS_KIND_RANGE, PVS_MOD_WORKSIZE) /* 0x80002201 */
#define PVS_ERR_POST_NULL PVS_ERROR(PVS_KIND_NULL, PVS_MOD_CHARTYPE)       /* 0x80002170 */

/* Line-recognition notices counted as success: more than 100 characters; a space pushed one out. */
#define PVS_NOTICE_LONG_LINE 0x4110
#define PVS_NOTICE_SPACE_OVERFLOW 0x411B

#endif
