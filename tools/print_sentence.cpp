// Prints the result sentence that "Calculate!" of the web form gives for birth data, computed in
// this process through the same form handler:
//   print_sentence DATADIR [CONTROL=VALUE ...]
// Each CONTROL=VALUE is taken by the form's control of that name as a posted value: the text of
// an edit (IWEdit4 year, IWEdit2 day, IWEdit3 time, IWEdit1 latitude, IWEdit6 longitude, IWEdit7
// zone) or the item index of a list (IWComboBox1 month, IWComboBox8 AM/PM, IWComboBox12 N/S,
// IWComboBox13 and IWComboBox14 E/W). Controls not given keep the form's initial values.
// DATADIR holds the network and model files "Natal.NN1" and "Natal.NN2".

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "astro/chart_record.h"
#include "web/form_main.h"
#include "web/platform/application.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: print_sentence DATADIR [CONTROL=VALUE ...]\n", stderr);
    return 2;
  }
  astro::AllocateCharts();
  int status = 0;
  try {
    web::TformMain form(argv[1], "Natal");
    for (int a = 2; a < argc; ++a) {
      const std::string_view pair = argv[a];
      const std::size_t eq = pair.find('=');
      web::TIWControl* control = eq == std::string_view::npos ? nullptr : form.FindControl(pair.substr(0, eq));
      if (!control) {
        std::fprintf(stderr, "print_sentence: no control for %s\n", argv[a]);
        astro::ReleaseCharts();
        return 2;
      }
      control->TakePostedValue(pair.substr(eq + 1));
    }
    form.IWButton1Click();
    std::printf("%s\n", form.IWLabel7.Caption.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "print_sentence: %s\n", e.what());
    status = 1;
  }
  astro::ReleaseCharts();
  return status;
}
