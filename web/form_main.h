#pragma once
// The birth-data page: date, time with AM/PM, a place from the atlas lists or typed
// coordinates, the "Calculate!" button and the result sentence.

#include <filesystem>
#include <memory>
#include <string>

#include "atlas/towns.h"
#include "web/platform/app_form.h"

namespace web {

class TformMain : public TIWAppForm {
 public:
  // dataDir: the folder of the atlas and of the network and model files; networkBaseName: the
  // network file's name without ".NN1".
  TformMain(std::filesystem::path dataDir, std::string networkBaseName);

  void IWAppFormCreate() override;
  void IWAppFormDestroy() override;

  void InitForm();
  void IWComboBox2Change();
  void IWComboBox3Change();
  void IWComboBox4Change();
  void IWButton1Click();

  // A typed degrees.minutes value, negated when the list's item 1 (S or W) is selected.
  static double ReadCoordinate(const TIWEdit& edit, const TIWComboBox& list);
  // Shows |x| by "%8.4f" without blanks and selects item 0 for x > 0, else item 1; a NoValue x
  // leaves both unchanged.
  static void ShowCoordinate(TIWEdit& edit, TIWComboBox& list, double x);
  // The result sentence of a score (100 times the network output).
  static std::string ResultSentence(double score);

  // Folder of the towns database in use (empty: the current folder).
  const std::string& DataDir() const { return dataDir_; }
  const atlas::T_Towns* Towns() const { return towns_.get(); }

  TIWEdit IWEdit4{"IWEdit4"};          // year
  TIWComboBox IWComboBox1{"IWComboBox1"};  // month
  TIWEdit IWEdit2{"IWEdit2"};          // day
  TIWEdit IWEdit3{"IWEdit3"};          // time, hours:minutes
  TIWComboBox IWComboBox8{"IWComboBox8"};  // AM / PM
  TIWComboBox IWComboBox2{"IWComboBox2"};  // region
  TIWComboBox IWComboBox3{"IWComboBox3"};  // country
  TIWComboBox IWComboBox4{"IWComboBox4"};  // town
  TIWEdit IWEdit1{"IWEdit1"};              // latitude
  TIWComboBox IWComboBox12{"IWComboBox12"};  // N / S
  TIWEdit IWEdit6{"IWEdit6"};                // longitude
  TIWComboBox IWComboBox13{"IWComboBox13"};  // E / W
  TIWEdit IWEdit7{"IWEdit7"};                // time zone
  TIWComboBox IWComboBox14{"IWComboBox14"};  // E / W
  TIWButton IWButton1{"IWButton1"};
  TIWLabel IWLabel7{"IWLabel7"};  // result sentence

  TIWRectangle IWRectangle1{"IWRectangle1"}, IWRectangle2{"IWRectangle2"}, IWRectangle3{"IWRectangle3"},
      IWRectangle4{"IWRectangle4"};
  TIWLabel IWLabel1{"IWLabel1"}, IWLabel2{"IWLabel2"}, IWLabel3{"IWLabel3"}, IWLabel4{"IWLabel4"},
      IWLabel5{"IWLabel5"}, IWLabel6{"IWLabel6"}, IWLabel8{"IWLabel8"};

 private:
  std::filesystem::path dataDirSetting_;
  std::string networkBaseName_;
  std::string dataDir_;
  std::unique_ptr<atlas::T_Towns> towns_;
};

}  // namespace web
