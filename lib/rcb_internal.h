/* Inside librcb: what the loader (rcb_file.c, rcb_index.c) and the reader of files
 * (rcb_read.c) share. Never installed. */
#ifndef RCB_INTERNAL_H
#define RCB_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "rcb.h"
#include "rcb_format.h"

/* Sets err (when not null) to success: code RCB_OK, no errno, no message. */
void rcb_clear(rcb_error* err);

/* Fills err (when not null) with code and "NAME: " followed by the printf
 * format; returns code. */
int rcb_fail(rcb_error* err, int code, const char* name, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/* Checks that the got bytes at header hold a whole header and that its words
 * are sound: the magic number, counts and byte sizes, all-flags, numbers and
 * switches; on success *total is the file size they announce (132 plus the
 * byte sizes). */
int rcb_check_header(const unsigned char* header, size_t got, const char* name, uint64_t* total,
                     rcb_error* err);

/* The refusal of a file of file_bytes bytes whose header announces total. */
int rcb_fail_size(rcb_error* err, const char* name, uint64_t total, uint64_t file_bytes);

/* An open file is built in three steps, so that its names are checked as the
 * bytes arrive and the first fault ends the reading: rcb_begin takes the
 * words of a checked header into a new file; rcb_take, called each time more
 * bytes are there, checks and indexes the names that lie whole in them; and
 * rcb_finish gives the file its whole image. On a failure the caller releases
 * the file with rcb_close, and the image itself. */

/* Makes *file a file being built from the header's words (checked). */
int rcb_begin(const unsigned char* header, const char* name, rcb_file** file, rcb_error* err);

/* Checks the names of file that lie whole in the first available bytes of
 * image (the image so far, header included; it may have moved since the last
 * call), with every name block that ends there. */
int rcb_take(rcb_file* file, const unsigned char* image, size_t available, const char* name,
             rcb_error* err);

/* Gives file the image (from malloc; size bytes, every name taken), which it
 * then owns. */
void rcb_finish(rcb_file* file, unsigned char* image, size_t size);

#endif
