/*
 * Enters names into lists, singly through add or in batches held in a ring of two halves.
 * start_batch binds the lists; a full ring then gives up its older half through enter_older_half,
 * and finish_batch enters what is left, without which the last names would be missing. Batched
 * entries end in plan_batch, so the next names are hashed to suit the lists as they then are.
 */
#include "rcl/name_list.h"

#include <cstring>

namespace rcl {

bool add(name_list& list, std::string_view name) { return enter_names(list, &name, 1, false, 0); }

void plan_batch(name_batch& batch) {
  name_list& list = *batch.list;
  batch.hash_list = !list.all;
  batch.list_keyed = list.index.keyed;
  if (batch.hash_list) batch.plan = plan_hashes(list.index);
  name_list* also = batch.also;
  batch.hash_also = also && !also->all;
  if (!batch.hash_also) return;
  batch.also_is_keyed = also->index.keyed;
  // Needs hash_list: otherwise no hash was computed for list that also could share.
  batch.also_as_list = batch.hash_list && same_hashes(list.index, also->index);
  batch.also_plan = plan_hashes(also->index);
}

void start_batch(name_batch& batch, name_list& list, name_list* also) {
  batch.list = &list;
  batch.also = also;
  batch.first = 0;
  batch.n = 0;
  plan_batch(batch);
}

namespace {

// Enters the k names of the half at row first into the batch's lists.
bool enter_half(name_batch& batch, size_t first, size_t k) {
  size_t half = first / name_batch::SIZE;
  // Both lists come from one text: they grow by the same progress.
  uint64_t read = text_read(batch.list->index);
  bool ok = enter_names(*batch.list, batch.names + first, k, true, read,
                        hashes_ahead{batch.hash + first, batch.keyed[half]});
  // Runs even after list has failed, so one list's failure does not keep names from the other.
  if (batch.also)
    ok = enter_names(*batch.also, batch.names + first, k, true, read,
                     hashes_ahead{batch.also_hash + first, batch.also_keyed[half]}) &&
         ok;
  // The lists may have grown or changed hashes.
  plan_batch(batch);
  return ok;
}

}  // namespace

bool finish_batch(name_batch& batch) {
  size_t first = batch.first, n = batch.n;
  batch.first = 0;
  batch.n = 0;
  size_t k = n < name_batch::SIZE ? n : name_batch::SIZE;
  bool ok = enter_half(batch, first, k);
  // Older half first keeps the order: with n = SIZE + 3, SIZE names go in, then 3 from the other
  // half.
  return (n == k || enter_half(batch, first ^ name_batch::SIZE, n - k)) && ok;
}

bool offer_long(name_batch& batch, std::string_view name) {
  bool ok = finish_batch(batch) && enter_names(*batch.list, &name, 1, false, 0);
  ok = (!batch.also || enter_names(*batch.also, &name, 1, false, 0)) && ok;
  plan_batch(batch);
  return ok;
}

bool enter_older_half(name_batch& batch) {
  size_t first = batch.first;
  // From first 0 and n 2 * SIZE, both become SIZE, so the next row is 0, in the half just entered.
  batch.first ^= name_batch::SIZE;
  batch.n -= name_batch::SIZE;
  return enter_half(batch, first, name_batch::SIZE);
}

void clear_names(name_list& list) {
  list.count = 0;
  list.names.set_size(0);
  drop_index(list.index);
}

// The views point into list's own block, so they hold only while it is neither moved nor
// overwritten.
std::vector<std::string_view> names_of(const name_list& list) {
  std::vector<std::string_view> names;
  names.reserve(static_cast<size_t>(list.count));
  for (size_t at = 0; at < list.names.size();) {
    names.emplace_back(list.names.data() + at);
    at += names.back().size() + 1;
  }
  return names;
}

std::string_view block(const name_list& list) {
  return std::string_view(list.names.data(), list.names.size());
}

int32_t compute(const name_list& list) { return static_cast<int32_t>(list.names.size()); }

}  // namespace rcl
