/* Codes of the string detector: 0 done, else one of these. Each function has its own base
 * -NN00 for a bad argument or an inconsistent record; the codes after a base are findings. */
#ifndef VANTREL_MT_CODES_H
#define VANTREL_MT_CODES_H

/* What the detection and correction jobs and the getters return after the error sorting. */
#define MT_OK 0
#define MT_BAD_ARGUMENT (-1)
#define MT_NOTHING_FOUND (-2)
#define MT_FAILED (-3)

#define MT_ERR_ALLOC (-200)
#define MT_ERR_ALLOC_SIZE (-201) /* work area out of bounds */
#define MT_ERR_SET_DIRECTION (-300)
#define MT_ERR_RESIZE (-400)
#define MT_ERR_RESIZE_AFFINE (-410)
#define MT_ERR_RESIZE_AFFINE_DEGENERATE (-411) /* zero length or zero turn */
#define MT_ERR_RESIZE_PROJTRANS (-420)         /* also apex points of the wrong shape */
#define MT_ERR_FLAT_IMG (-500)
#define MT_ERR_LOG_FILTER (-600)
#define MT_ERR_LABEL (-700)
#define MT_ERR_LABEL_PROVISIONAL_FULL (-701) /* over 29,999 provisional labels */
#define MT_ERR_LABEL_COMPONENTS_FULL (-702)  /* over 9,999 components */
#define MT_ERR_LABEL_TOO_FEW (-703)          /* fewer than two components */
#define MT_ERR_REJECT_NOISE (-800)
#define MT_ERR_REJECT_NOISE_NONE_LEFT (-801) /* no component left */
#define MT_ERR_LOG_NREJ (-810)
#define MT_ERR_SIZE_NREJ (-820)
#define MT_ERR_WH_NREJ (-840)
#define MT_ERR_TOUCH_NREJ (-860)
#define MT_ERR_CHARACTERISTIC_NREJ (-870)
#define MT_ERR_UNDER_LINE_NREJ (-880)
#define MT_ERR_BACK_DIRECTION (-1000)
#define MT_ERR_ROTATE_KEPT_FULL (-1001) /* over 9,999 kept components */
#define MT_ERR_ROTATE_NONE_LEFT (-1002) /* no component left */
#define MT_ERR_ROTATE (-1100)
#define MT_ERR_CONNECT_RECT (-1200)
#define MT_ERR_MAKE_DOMAIN (-1300)
#define MT_ERR_MAKE_DOMAIN_FLAT (-1301) /* a component of height below 1 */
#define MT_ERR_MAKE_HISTGRAM (-1400)
#define MT_ERR_STRING_DIVIDE (-1500)
#define MT_ERR_CUT_HORIZONTALLY (-1600)
#define MT_ERR_COMPONENTS_FULL (-1601) /* component table full */
#define MT_ERR_CHECK_STRING_NUMBER (-1700)
#define MT_ERR_CHECK_ONELINE (-1800)
#define MT_ERR_CHECK_ONELINE_NOT_ONE (-1801) /* the window is not one line */
#define MT_ERR_CREATE_RECT (-1900)
#define MT_ERR_CUT_VERTICALLY (-2000)
#define MT_ERR_ADJUST_HORIZONTALLY (-2100)      /* also no box */
#define MT_ERR_ADJUST_HORIZONTALLY_FLAT (-2101) /* a box of zero height */
#define MT_ERR_ADJUST_VERTICALLY (-2200)
#define MT_ERR_CHECK_STRNAME (-2300)
#define MT_ERR_CALCULATE_SIZE (-2400)
#define MT_ERR_AUTO_DIRECTION (-2500)
#define MT_ERR_HISTGRAM_STRING_NUMBER (-2600)
#define MT_ERR_RESULT_MARGE (-2700)
#define MT_ERR_MAKE_BINARY (-2800)
#define MT_ERR_HOUGH (-2900)
#define MT_ERR_HOUGH_NO_VOTE (-2901)
#define MT_ERR_EXTRACT_STRING (-3000)
#define MT_ERR_GET_SIN (-3100)
#define MT_ERR_GET_COS (-3200)
#define MT_ERR_SQRT (-3400)
#define MT_ERR_ROTATE_POINT (-3500)
#define MT_ERR_CUT_SMALLBIG (-3600)
#define MT_ERR_MAKE_CTT_HIST (-3700)
#define MT_ERR_JUDGE_COLOR (-3800)

/* Distortion correction. */
#define MT_ERR_CORRECT_ALLOC (-10200)
#define MT_ERR_CORRECT_ALLOC_SIZE (-10201) /* work area out of bounds */
#define MT_ERR_CORRECT_AVGHEIGHT (-10300)
#define MT_ERR_CORRECT_AVGHEIGHT_NONE (-10301) /* no component */
#define MT_ERR_CORRECT_HOUGH_AB (-10400)
#define MT_ERR_CORRECT_HOUGH_RT (-10500)
#define MT_ERR_CORRECT_NO_PEAK (-10501) /* too few strong cells, no clear angle or peak */
#define MT_ERR_CORRECT_AB_PEAK (-10600)
#define MT_ERR_CORRECT_NO_LINE (-10601) /* no line found */
#define MT_ERR_CORRECT_APEX4 (-10700)
#define MT_ERR_STRING_RECT_PROJTRANS (-10800)
#define MT_ERR_STRING_RECT_AFFINE (-10900)
#define MT_ERR_STRING_RECT_AFFINE_DEGENERATE (-10901) /* zero length or zero turn */

#endif
