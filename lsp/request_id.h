// A request's id as the client wrote it. JSON numbers have no bound, and a
// reply must carry the id the request did: one that no 64-bit integer holds
// (or one with a fraction or an exponent) is answered with its own text,
// which a double would round.
#pragma once

#include <string>

namespace lsp {

/// The text of the value of the member key of the JSON object text (a JSON
/// text already found well-formed), the last such member if there are
/// several, as the parser keeps the last; empty when there is none.
std::string member_text(const std::string& text, const std::string& key);

/// Where that value begins in text, its length in length; npos when there
/// is none.
size_t member_at(const std::string& text, const std::string& key, size_t& length);

/// Whether text is a JSON number (as JSON writes one: no leading zero, no
/// plus sign), of any size.
bool is_number_text(const std::string& text);

/// Puts id_text in place of the id of message, a reply as the server writes
/// it with its id as the JSON string id_text: the id goes out as written.
/// Changes nothing in a message without that id.
void put_id_text(std::string& message, const std::string& id_text);

}  // namespace lsp
