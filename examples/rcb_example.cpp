// rcb_example_cpp FILE [NAME...]: rcb_example.c written with rcb.hpp, and
// printing the same: how each list is set, the numbers and switches, and in
// which lists each NAME is enabled.
//   c++ -std=c++17 rcb_example.cpp $(pkg-config --cflags --libs rcb) -o rcb_example_cpp
#include <cstdio>
#include <rcb.hpp>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: rcb_example_cpp FILE [NAME...]\n", stderr);
    return 2;
  }
  rcb::opened result = rcb::open(argv[1]);
  if (!result) {
    std::string_view message = result.message();
    std::fprintf(stderr, "rcb_example: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
  }
  rcb::file file = result.take();
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    rcb_list list = static_cast<rcb_list>(i);
    if (file.all(list))
      std::printf("%s: all\n", rcb_list_keyword(list));
    else
      std::printf("%s: %zu names\n", rcb_list_keyword(list), file.names(list).size());
  }
  for (int i = 0; i < RCB_NUMBER_COUNT; i++) {
    auto which = static_cast<enum rcb_number>(i);
    std::printf("%s: %d\n", rcb_number_keyword(which),
                static_cast<int>(file.number(which).value_or(-1)));
  }
  for (int i = 0; i < RCB_SWITCH_COUNT; i++) {
    auto which = static_cast<enum rcb_switch>(i);
    std::printf("%s: %s\n", rcb_switch_keyword(which), file.on(which) ? "on" : "off");
  }
  for (int n = 2; n < argc; n++) {
    std::printf("\"%s\" is enabled in:", argv[n]);
    for (int i = 0; i < RCB_LIST_COUNT; i++)
      if (file.enabled(static_cast<rcb_list>(i), argv[n]))
        std::printf(" %s", rcb_list_keyword(static_cast<rcb_list>(i)));
    std::printf("\n");
  }
  return 0;
}
