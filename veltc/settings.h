// The control settings: everything an RCL file can say. Nine name lists, one
// for each kind of run-time check, and five scalar settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "name_hash.h"
#include "raw_array.h"
#include "rcb_format.h"
#include "tokens.h"

namespace veltc {

/// A test seam on a list's index: counts the slots it probes and the slots it
/// sets free (when it is made, grown or emptied) and, when hash is set, hashes
/// names with it in place of the list's keyed hash.
struct index_seam {
  uint32_t (*hash)(std::string_view name) = nullptr;
  uint64_t probes = 0;
  uint64_t slots_zeroed = 0;
};

/// Why a list could not take a name.
enum add_result {
  ADD_OK,
  ADD_NO_MEMORY,  // memory ran out
  ADD_TOO_LARGE,  // the name block would outgrow the 32-bit byte size of an RCB file
};

/// One list of names, in the order in which they were first entered, with no
/// name twice. The names are kept back to back, each followed by a NUL byte,
/// which is exactly the list's name block in the RCB file.
struct name_list {
  raw_array<char> names;        // the packed names: the RCB name block
  int32_t count = 0;            // number of names
  int32_t all = 0;              // 1: the list stands for every name
  add_result failure = ADD_OK;  // why a name could not be entered; then no more are
  // The index: a hash set of slots, 0 when free. It hashes names under a key
  // drawn at random once a run (at the first use of a list), so that names
  // cannot be chosen to collide. While the name block is short, a narrow slot
  // (4 bytes) keeps the top 8 bits of a name's 32-bit hash << 24 | its offset
  // in names + 1; once the block may outgrow 24 bits, or where the text is
  // known to be 4 MiB or longer, a wide slot keeps all 32 bits << 32 | the
  // offset + 1. One of the two is in use: wide says which.
  raw_array<uint32_t> narrow_index;
  raw_array<uint64_t> index;
  bool wide = false;
  size_t first_slots = 16;     // the size of its first index, a power of two (expect_bytes)
  uint64_t text_bytes = 0;     // the length of the text its names come from, if known
  index_seam* seam = nullptr;  // tests only
};

/// Enters name into list unless list.all is set or list holds name already
/// (exact byte comparison); copies name. Returns false, with the reason in
/// list.failure, when the list cannot take it; it then keeps the names it had
/// and takes no more.
bool add(name_list& list, std::string_view name);

/// Names on their way into a list, and into a second one beside it (the
/// precondition list takes the names of a postcondition statement too). Each
/// list gets the names in the order they are offered, as calls of add would
/// give them, but in batches, which is faster.
struct name_batch {
  static constexpr size_t SIZE = 16;
  /// An offered name may be read this many bytes from its start, whatever its
  /// length (the scanner's token text can): it is copied as one block.
  static constexpr size_t ROW = 64;
  static_assert(rcb::MAX_NAME_LENGTH + 1 <= ROW, "a name and its tail word fit a row");
  name_list* list = nullptr;
  name_list* also = nullptr;
  size_t n = 0;                      // names held
  uint64_t read = 0;                 // bytes of the text read so far (0: not known)
  alignas(64) char text[SIZE][ROW];  // their copies, each with bytes behind it
  std::string_view names[SIZE];
};

/// Starts batch for list and, unless null, also.
void start_batch(name_batch& batch, name_list& list, name_list* also);

/// Offers name to the batch's lists: copies the name_batch::ROW bytes from
/// name.data() on (they must all be readable, whatever name's length). Returns
/// false when one of the lists has failed (see add).
bool offer(name_batch& batch, std::string_view name);

/// Enters the names the batch still holds. Returns false when one of its
/// lists has failed (see add).
bool finish_batch(name_batch& batch);

/// Empties list: count 0, no names. The capacity of its name block stays; its
/// index goes, and the next one starts small.
void clear_names(name_list& list);

/// The number of slots of list's index (0 before its first name).
size_t index_slots(const name_list& list);

/// The names of list in order, without their NUL bytes.
std::vector<std::string_view> names_of(const name_list& list);

/// list's name block: its names back to back, each followed by a NUL byte.
std::string_view block(const name_list& list);

/// The byte size of list's name block: the sum of each name's length plus one.
int32_t compute(const name_list& list);

/// Everything an RCL file can say.
struct settings {
  name_list lists[rcb::RCB_LIST_COUNT];  // ORDER: rcb::rcb_list
  int32_t threshold = 0;
  int32_t cache = 0;
  int32_t handles = 0;
  int32_t collect = 0;
  int32_t sysval = 0;
};

/// A list statement: its keyword and token; the list is the row's place.
struct list_row {
  const char* keyword;
  int32_t tok;
};

/// ORDER: rcb::rcb_list, the RCB header's list order.
constexpr list_row LISTS[rcb::RCB_LIST_COUNT] = {
    {"precondition", TOK_PRECONDITION},
    {"postcondition", TOK_POSTCONDITION},
    {"invariant", TOK_INVARIANT},
    {"loop_invariant", TOK_LOOP_INVARIANT},
    {"loop_variant", TOK_LOOP_VARIANT},
    {"debug", TOK_DEBUG},
    {"check", TOK_CHECK},
    {"trace", TOK_TRACE},
    {"debug_key", TOK_DEBUG_KEY},
};

enum scalar_kind { SCALAR_NUMBER, SCALAR_SWITCH };

/// A scalar setting: its statement's keyword and token, its kind (a number,
/// -1 when not given, or a switch, 1 on and 0 off), its RCB header word, the
/// member of settings that holds it, and its value at the start of a run.
struct scalar_row {
  const char* keyword;
  int32_t tok;
  scalar_kind kind;
  int word;
  int32_t settings::*member;
  int32_t run_start;
};

/// The five scalar settings, in the order of their header words.
constexpr scalar_row SCALARS[] = {
    {"threshold", TOK_THRESHOLD, SCALAR_NUMBER, rcb::WORD_THRESHOLD, &settings::threshold, -1},
    {"max_handles", TOK_MAX_HANDLES, SCALAR_NUMBER, rcb::WORD_HANDLES, &settings::handles, -1},
    {"cache_size", TOK_CACHE_SIZE, SCALAR_NUMBER, rcb::WORD_CACHE, &settings::cache, -1},
    {"collect", TOK_COLLECT, SCALAR_SWITCH, rcb::WORD_COLLECT, &settings::collect, 1},
    {"sys_val_chk", TOK_SYS_VAL_CHK, SCALAR_SWITCH, rcb::WORD_SYSVAL, &settings::sysval, 0},
};

/// Tells s that the text to come is about bytes long, so that the lists of a
/// large text make their indexes large from the start, and grow them by as
/// much as the part of the text read so far (name_batch::read) suggests.
void expect_bytes(settings& s, uint64_t bytes);

/// Gives the scalar settings their values for the start of a compilation run
/// (SCALARS: threshold, cache and handles -1, collect 1, sysval 0). The lists
/// are left alone.
void start_run(settings& s);

}  // namespace veltc
