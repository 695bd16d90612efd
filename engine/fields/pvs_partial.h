/* Partial recognition of a page rectangle: extraction, stretching, the partial cut and set-up,
 * line-recognition steps without storing, and re-recognition of a run of characters. */
#ifndef VANTREL_PVS_PARTIAL_H
#define VANTREL_PVS_PARTIAL_H

#include "interface/pvs_handle.h"
#include "interface/pvs_error.h"

/* Range error of partial recognition, and its page, image and piece limits. */
#define PVS_ERR_POST_RANGE PVS_ERROR(PVS_KIND_RANGE, PVS_MOD_CHARTYPE) /* 0x80002270 */
#define PVS_PART_PAGE_MIN 32
#define PVS_PART_PAGE_MAX 1920
#define PVS_PART_IMAGE_MAX 288000
#define PVS_PART_PIECE_MAX 131072

/* Copies the box (x, y, w, h) of the page into buffer turned by turn; writes the turned box back.
 * 0, 0x80002170 or 0x80002270. */
MO_INT32 pvs_post_get_extract_image(const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 *x, MO_INT32 *y,
                                    MO_INT32 *w, MO_INT32 *h, MO_INT32 turn, MO_UINT8 *buffer);
/* Stretches an image along the string by percentage into out; *w, *h the new size. 0 or an error. */
MO_INT32 pvs_post_stretch_image(const MO_UINT8 *image, MO_INT32 *w, MO_INT32 *h, MO_INT32 percentage, MO_UINT8 *out,
                                MO_INT32 vertical);
/* Cuts an upright box (corners x1..y4) of the page into a line image, as pvs_ocr_cutimage;
 * the line size and scale written. 0, 0x80002170 or 0x80002270. */
MO_INT32 pvs_post_part_ocr_cutimage(const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 colour, MO_INT32 x1,
                                    MO_INT32 y1, MO_INT32 x2, MO_INT32 y2, MO_INT32 x3, MO_INT32 y3, MO_INT32 x4,
                                    MO_INT32 y4, MO_UINT8 *buffer, MO_INT32 *line_width, MO_INT32 *line_height,
                                    MO_INT32 *scale, MO_INT32 vertical);
/* Sets up line recognition of a partial line image (no raw-list string). 0 or an error. */
MO_INT32 pvs_post_part_ocr_init(PVS_HANDLE *p, MO_UINT8 *line_image, MO_INT32 x, MO_INT32 y, MO_INT32 line_width,
                                MO_INT32 line_height, MO_INT32 vertical, MO_INT32 colour, MO_INT32 scale);
/* Cuts and sets up the page rectangle (x, y, w, h) for partial recognition. 0 or an error. */
MO_INT32 pvs_post_part_ocr_before(PVS_HANDLE *p, const MO_UINT8 *page, MO_INT32 width, MO_INT32 height, MO_INT32 x,
                                  MO_INT32 y, MO_INT32 w, MO_INT32 h, MO_INT32 colour, MO_INT32 vertical);
/* One line-recognition step without storing; the notices count as 0. 0 or an error. */
MO_INT32 pvs_post_ocr_divprocessing_divonly(PVS_HANDLE *p);
/* Re-reads characters start..start+count-1 of string in pieces (percents of the box, stretched by
 * percentage) and puts the reading in their place. 0 or an error. */
MO_INT32 pvs_post_result_part_ocr(PVS_HANDLE *p, PVS_STRING *string, MO_INT32 start, MO_INT32 count, MO_INT32 pieces,
                                  const MO_INT32 *percents, MO_INT32 percentage, MO_INT32 vertical);

#endif
