/* Per-string recognition core: lists, line cut, string set-up and the recognition step. */
#ifndef VANTREL_PVS_OCR_H
#define VANTREL_PVS_OCR_H

#include "pvs_handle.h"

/* Layout of the shared work area from the recognition lists on. */
#define PVS_PART_IMAGE_BYTES 288000
/* Part-recognition area, trial area and rotation-record bytes. */
#define PVS_PART_AREA_BYTES 40240
#define PVS_TRIAL_BYTES 40240
#define PVS_ROTATION_RECORD_BYTES 124
#define PVS_LISTS_BYTES 1555684  /* lists and areas before the line-recognition work */
#define PVS_LINE_WORK_MIN 316784 /* line-recognition work for the longest line */

/* Line-recognition work, offsets from its start. */
#define PVS_LW_SRCH_SCRATCH 0 /* word-search scratch over the first plane: free once a line is done */
#define PVS_LW_SRCH_SCRATCH_BYTES 131072
/* Line image, second plane and the three record areas. */
#define PVS_LW_LINE_IMAGE 131072
#define PVS_LW_PLANE2 262144
#define PVS_LW_AREA1 279040
#define PVS_LW_AREA2 284000
#define PVS_LW_AREA3 284280
/* Line-image limits: along and across the string, and the smallest side read. */
#define PVS_LINE_MAX_ALONG 2048
#define PVS_LINE_MAX_ACROSS 64
#define PVS_LINE_MIN 5
/* Strings less than PVS_SMALL_BELOW page pixels across are read from a line image
 * PVS_SMALL_ACROSS pixels across. */
#define PVS_SMALL_BELOW 26
#define PVS_SMALL_ACROSS 30

/* Line state of a line set up and not yet read. */
#define PVS_LINE_STATE_START 256

/* Lays out the lists, part areas and line work in area (the shared area), empties both lists and
 * the keyword tables; revision flag 0 or 1. 0, 0x80002150 or 0x80002250. */
MO_INT32 pvs_ocr_all_init(PVS_HANDLE *p, MO_UINT8 *area, MO_INT32 revision_flag);
/* Carves the line work once and gives the line-image buffer. 0, 0x80002150, or 0x80002450 before the
 * lists are laid out. */
MO_INT32 pvs_get_work_mem(PVS_HANDLE *p, MO_UINT8 **line_image);

/* Cuts the upright box out of the page into line (room for 2048 x 64 bytes), scaled so that the
 * line is at most 64 across and 2048 along, and a box less than 26 across is drawn 30 across;
 * colour 2 is inverted. mark -1: no image (less than 5 page pixels either way). */
MO_INT32 pvs_ocr_cutimage(const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 colour, MO_INT32 x1,
                          MO_INT32 y1, MO_INT32 x2, MO_INT32 y2, MO_INT32 x3, MO_INT32 y3, MO_INT32 x4, MO_INT32 y4,
                          MO_UINT8 *line, MO_INT32 *line_width, MO_INT32 *line_height, MO_INT32 *scale,
                          MO_INT32 vertical, MO_INT32 *mark);

/* String set-up: the line image (line_width x line_height, mark -1 for none) of detected string
 * string_index, and line recognition armed. 0 or 0x80002150 / 0x80002250. */
MO_INT32 pvs_ocr_init(PVS_HANDLE *p, const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_UINT8 *line, MO_INT32 x1,
                      MO_INT32 y1, MO_INT32 line_width, MO_INT32 line_height, MO_INT32 string_index, MO_INT32 vertical,
                      MO_INT32 colour, MO_INT32 scale, MO_INT32 mark);

/* Bilinear 10-bit scaling of the box (x1, y1, bw x bh) of a page of the given width into a w x h line;
 * colours other than 1 are inverted. */
void pvs_scale_box(const MO_UINT8 *page, MO_INT32 width, MO_INT32 x1, MO_INT32 y1, MO_INT32 bw, MO_INT32 bh,
                   MO_UINT8 *line, MO_INT32 w, MO_INT32 h, MO_INT32 colour);

/* Line set-up shared by the string set-up and partial recognition: counters, line image, working
 * record (string index 0, language id 0), options for the direction, step state 256. */
void pvs_ocr_setup_line(PVS_HANDLE *p, MO_UINT8 *line, MO_INT32 x1, MO_INT32 y1, MO_INT32 line_width,
                        MO_INT32 line_height, MO_INT32 vertical, MO_INT32 colour, MO_INT32 scale);

/* One step of line recognition; stores the finished working record in the raw list. */
MO_INT32 pvs_ocr_divprocessing(PVS_HANDLE *p);
/* Stores the working record of a finished line whose recognition answered result. */
MO_INT32 pvs_ocr_store(PVS_HANDLE *p, MO_INT32 result);
/* Line state into *state (0 done). 0 or 0x80002150. */
MO_INT32 pvs_ocr_get_status(PVS_HANDLE *p, MO_UINT16 *state);

/* Characters of the raw-list string of a detected string. 0, 0x80002150 or 0x80002250. */
MO_INT32 pvs_get_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 string_index);
/* Candidates of one character of it. 0, 0x80002150 or 0x80002250. */
MO_INT32 pvs_get_candidate_num(PVS_HANDLE *p, MO_INT32 *count, MO_INT32 string_index, MO_INT32 char_index);
/* Code of one candidate into code[0..1], high byte first. 0, 0x80002150 or 0x80002250. */
MO_INT32 pvs_get_char(PVS_HANDLE *p, MO_UINT8 *code, MO_INT32 string_index, MO_INT32 char_index,
                      MO_INT32 candidate_index);

/* Raw-list record of a detected string, or NULL. */
PVS_STRING *pvs_find_raw(PVS_HANDLE *p, MO_INT32 string_index);

#endif
