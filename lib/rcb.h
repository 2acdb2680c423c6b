/* librcb: reads RCB files, the binary run-time control files that veltc
 * writes, for the run-time systems that use them.
 *
 * An RCB file says, for each of nine lists, whether the list stands for every
 * name ("all") or holds a set of names; and it gives three numbers and two
 * switches. Open a file once with rcb_open (or rcb_load from bytes in memory),
 * ask as often as needed, and release it with rcb_close. An open file never
 * changes: any number of threads may query it at once.
 *
 * Every function that can fail returns 0 on success or one of the codes of
 * enum rcb_code, and fills the caller's rcb_error (when not null) with the code
 * and a one-line message that names the file and the fault, for example
 * "app.rcb: the magic number is 824, not 823: this is no RCB file". Nothing
 * here prints, aborts or throws. C99 and C++. */
#ifndef RCB_H
#define RCB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RCB_BUILDING) && defined(__GNUC__)
#define RCB_EXPORT __attribute__((visibility("default")))
#else
#define RCB_EXPORT
#endif

/* The version of this header, as a string and as major * 1000 + minor, for
 * comparisons at compile time (#if RCB_VERSION_NUMBER >= 1003); rcb_version()
 * gives the library's own, which a program loaded against a newer librcb.so.1
 * may find higher than the header it was compiled with. */
#define RCB_VERSION "1.4"
#define RCB_VERSION_NUMBER 1004

/* The nine lists. ORDER: the RCB header's order, which veltc writes. */
enum rcb_list {
  RCB_PRECONDITION,
  RCB_POSTCONDITION,
  RCB_INVARIANT,
  RCB_LOOP_INVARIANT,
  RCB_LOOP_VARIANT,
  RCB_DEBUG,
  RCB_CHECK,
  RCB_TRACE,
  RCB_DEBUG_KEY,
  RCB_LIST_COUNT
};

/* The three numbers. ORDER: the RCB header's order. (C++ spells the type
 * `enum rcb_number`, as the function of that name hides it; so for rcb_switch.) */
enum rcb_number { RCB_THRESHOLD, RCB_MAX_HANDLES, RCB_CACHE_SIZE, RCB_NUMBER_COUNT };

/* The two switches. ORDER: the RCB header's order. */
enum rcb_switch { RCB_COLLECT, RCB_SYS_VAL_CHK, RCB_SWITCH_COUNT };

/* What went wrong. */
enum rcb_code {
  RCB_OK = 0,
  RCB_ERROR_SYSTEM = 1,  /* the file cannot be opened or read (see system_errno) */
  RCB_ERROR_FORMAT = 2,  /* the bytes are no RCB file that veltc can have written */
  RCB_ERROR_MEMORY = 3,  /* out of memory */
  RCB_ERROR_ARGUMENT = 4 /* a null pointer where one is needed */
};

/* The longest message, with its NUL. A longer one (a very long path) is cut. */
#define RCB_MESSAGE_SIZE 4608

typedef struct rcb_error {
  int code;                       /* an rcb_code */
  int system_errno;               /* errno for RCB_ERROR_SYSTEM, else 0 */
  char message[RCB_MESSAGE_SIZE]; /* one line without a line end; "" on success */
} rcb_error;

/* An open RCB file: opaque, immutable. */
typedef struct rcb_file rcb_file;

/* Opens and checks the RCB file at path; on success *file is the open file.
 * A regular file of at most 1 MiB is read whole, with one read of its size;
 * any other (larger, a pipe, a device) is read header first, then at most
 * the size the header announces, checking each name as it arrives, so that
 * a device, an endless pipe or a file whose names go wrong early costs no
 * more than what was read up to the first fault. A regular file whose size
 * differs from the announced one is refused from its header and size,
 * before a name is looked at. An open or a read that a signal
 * interrupts is not retried: it fails with RCB_ERROR_SYSTEM and system_errno
 * EINTR, so that a handler installed without SA_RESTART (for alarm, say)
 * breaks in. On failure *file is null. */
RCB_EXPORT int rcb_open(const char* path, rcb_file** file, rcb_error* err);

/* As rcb_open, for the open descriptor fd (a pipe, standard input, ...), read
 * from where it stands; name is the file's name in messages. A descriptor
 * that is not a regular file is read up to the announced size and no
 * further: what follows is left unread, and a writer that keeps its end open
 * after a whole file costs no wait. fd is not closed. */
RCB_EXPORT int rcb_open_fd(int fd, const char* name, rcb_file** file, rcb_error* err);

/* Checks the size bytes at bytes as an RCB file; name is the file's name in
 * messages. The bytes are copied: the caller may free them as soon as this
 * returns. On failure *file is null. */
RCB_EXPORT int rcb_load(const void* bytes, size_t size, const char* name, rcb_file** file,
                        rcb_error* err);

/* Releases file and everything it holds; null is allowed. */
RCB_EXPORT void rcb_close(rcb_file* file);

/* For the queries below, a list, number or switch out of range reads as an
 * empty list, a number not set and a switch off. */

/* 1 when list stands for every name, else 0. */
RCB_EXPORT int rcb_all(const rcb_file* file, enum rcb_list list);

/* How many names list holds (0 for a list that is "all"). */
RCB_EXPORT size_t rcb_count(const rcb_file* file, enum rcb_list list);

/* The i-th name of list (from 0, in file order), NUL-terminated, and its
 * length in *length when length is not null; null when i >= rcb_count. The
 * text lives as long as file. */
RCB_EXPORT const char* rcb_name(const rcb_file* file, enum rcb_list list, size_t i, size_t* length);

/* 1 when list is "all" or holds exactly the length bytes at name (compared
 * byte for byte), else 0. Constant time on average. */
RCB_EXPORT int rcb_enabled(const rcb_file* file, enum rcb_list list, const char* name,
                           size_t length);

/* The number, 0 to 2147483647, or -1 when the RCL file did not set it. */
RCB_EXPORT int32_t rcb_number(const rcb_file* file, enum rcb_number number);

/* 1 for on, 0 for off. */
RCB_EXPORT int rcb_switch(const rcb_file* file, enum rcb_switch which);

/* The RCL keywords, "precondition" to "debug_key", "threshold", "collect"...;
 * null out of range. */
RCB_EXPORT const char* rcb_list_keyword(enum rcb_list list);
RCB_EXPORT const char* rcb_number_keyword(enum rcb_number number);
RCB_EXPORT const char* rcb_switch_keyword(enum rcb_switch which);

/* The version of the library loaded, as RCB_VERSION spells it ("1.4"). */
RCB_EXPORT const char* rcb_version(void);

#ifdef __cplusplus
}
#endif

#endif
