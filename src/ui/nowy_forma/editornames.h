#pragma once

#include <QString>

// The names of the report editor's pages, fields and labels: the controls of its window carry
// them as object names, and the editor's rules mark, fill and focus them by these names. Page 3
// repeats controls of page 2 (country, port, buttons); its own carry the suffix "3".
namespace kalvestra::ui::editor {

// Pages and the window's own buttons.
inline const QString Strony = QStringLiteral("strony"); // the pages' tabs
inline const QString Strona1 = QStringLiteral("strona1");
inline const QString Strona2 = QStringLiteral("strona2");
inline const QString Strona3 = QStringLiteral("strona3");
inline const QString Zakoncz = QStringLiteral("Zakoncz");
inline const QString Zapisz = QStringLiteral("Zapisz");

// Page 1, in tab order.
inline const QString Nr_kodowy = QStringLiteral("Nr_kodowy");
inline const QString Sygnal = QStringLiteral("Sygnal");
inline const QString Nazwa_statku = QStringLiteral("Nazwa_statku");
inline const QString Bandera = QStringLiteral("Bandera");
inline const QString Kod_bandery = QStringLiteral("Kod_bandery");
inline const QString statek_typ = QStringLiteral("statek_typ");
inline const QString Typ_kod = QStringLiteral("Typ_kod");
inline const QString Nosnosc = QStringLiteral("Nosnosc");
inline const QString Poj_brutto = QStringLiteral("Poj_brutto");
inline const QString Poj_netto = QStringLiteral("Poj_netto");
inline const QString Kraj_przew = QStringLiteral("Kraj_przew");
inline const QString Kod_kraju_p = QStringLiteral("Kod_kraju_p");
inline const QString kier = QStringLiteral("kier"); // option group: 1 "wejście", 2 "wyjście", 0 none
inline const QString ruch1 = QStringLiteral("ruch1"); // "balast / ładunek"
inline const QString ruch2 = QStringLiteral("ruch2"); // "ładunek / balast"
inline const QString ruch3 = QStringLiteral("ruch3"); // "ładunek / ładunek"
inline const QString ruch4 = QStringLiteral("ruch4"); // "balast / balast"
inline const QString l_lad = QStringLiteral("l_lad");
inline const QString l_bal = QStringLiteral("l_bal");
inline const QString dzien = QStringLiteral("dzien");
inline const QString mc = QStringLiteral("mc");
inline const QString rok = QStringLiteral("rok");
inline const QString slownik = QStringLiteral("slownik"); // option group: 1 "polski", 2 "angielski"
inline const QString dalej = QStringLiteral("dalej"); // "Następna strona"

// Page-1 labels. A field's labels have it as their buddy; marking the field marks them.
inline const QString lbl_naglowek = QStringLiteral("lbl_naglowek"); // "Port:  ..." / "Numer formularza"
inline const QString lbl_miesiac = QStringLiteral("lbl_miesiac"); // "miesiąc - ..." / the number
inline const QString lbl_dzial1 = QStringLiteral("lbl_dzial1");
inline const QString lbl_dzial2 = QStringLiteral("lbl_dzial2");
inline const QString lbl_Nr_kodowy = QStringLiteral("lbl_Nr_kodowy");
inline const QString lbl_Nr_kodowy2 = QStringLiteral("lbl_Nr_kodowy2");
inline const QString lbl_Sygnal = QStringLiteral("lbl_Sygnal");
inline const QString lbl_Sygnal2 = QStringLiteral("lbl_Sygnal2");
inline const QString lbl_Nazwa_statku = QStringLiteral("lbl_Nazwa_statku");
inline const QString lbl_Bandera = QStringLiteral("lbl_Bandera");
inline const QString lbl_Kod_bandery = QStringLiteral("lbl_Kod_bandery");
inline const QString lbl_statek_typ = QStringLiteral("lbl_statek_typ");
inline const QString lbl_statek_typ2 = QStringLiteral("lbl_statek_typ2");
inline const QString lbl_Typ_kod = QStringLiteral("lbl_Typ_kod");
inline const QString lbl_Nosnosc = QStringLiteral("lbl_Nosnosc");
inline const QString lbl_Poj_brutto = QStringLiteral("lbl_Poj_brutto");
inline const QString lbl_Poj_netto = QStringLiteral("lbl_Poj_netto");
inline const QString lbl_uwaga = QStringLiteral("lbl_uwaga"); // the note on GT and NT
inline const QString lbl_Kraj_przew = QStringLiteral("lbl_Kraj_przew");
inline const QString lbl_Kraj_przew2 = QStringLiteral("lbl_Kraj_przew2");
inline const QString lbl_Kod_kraju_p = QStringLiteral("lbl_Kod_kraju_p");
inline const QString lbl_kier = QStringLiteral("lbl_kier"); // "Kierunek"
inline const QString lbl_ruch = QStringLiteral("lbl_ruch"); // "Dotyczy ruchu statku:"
inline const QString lbl_liczba = QStringLiteral("lbl_liczba"); // the counts label, by direction
inline const QString lbl_l_lad = QStringLiteral("lbl_l_lad"); // "z ładunkiem/"
inline const QString lbl_l_lad2 = QStringLiteral("lbl_l_lad2"); // "pasażerami"
inline const QString lbl_l_bal = QStringLiteral("lbl_l_bal"); // "pod balastem"
inline const QString lbl_data = QStringLiteral("lbl_data"); // the date label, by direction
inline const QString lbl_slownik = QStringLiteral("lbl_slownik");

// Page 2.
inline const QString wprowadza = QStringLiteral("wprowadza"); // option group: 1 passengers, 2 ballast, 3 cargo
inline const QString kraj = QStringLiteral("kraj");
inline const QString Port = QStringLiteral("Port");
inline const QString port_id = QStringLiteral("port_id");
inline const QString kod_portu = QStringLiteral("kod_portu");
inline const QString ilosc = QStringLiteral("ilosc");
inline const QString liczba_4a = QStringLiteral("liczba_4a");
inline const QString Dopisz = QStringLiteral("Dopisz");
inline const QString grid_pasazer = QStringLiteral("grid_pasazer");
inline const QString Usun = QStringLiteral("Usun");
inline const QString Edycja = QStringLiteral("Edycja");
inline const QString lbl_wprowadza = QStringLiteral("lbl_wprowadza"); // the option group's heading
// The three options' captions (the option buttons' own texts), marked as labels.
inline const QString wprowadza1 = QStringLiteral("wprowadza1");
inline const QString wprowadza2 = QStringLiteral("wprowadza2");
inline const QString wprowadza3 = QStringLiteral("wprowadza3");
inline const QString lbl_kraj = QStringLiteral("lbl_kraj");
inline const QString lbl_Port = QStringLiteral("lbl_Port");
inline const QString lbl_port_id = QStringLiteral("lbl_port_id");
inline const QString lbl_ilosc = QStringLiteral("lbl_ilosc");
inline const QString lbl_liczba_4a = QStringLiteral("lbl_liczba_4a");
inline const QString lbl_liczba_4a2 = QStringLiteral("lbl_liczba_4a2");
inline const QString lbl_suma = QStringLiteral("lbl_suma"); // the sum label and sum

// Page 3.
inline const QString lbl_naglowek3 = QStringLiteral("lbl_naglowek3"); // the heading, by direction
inline const QString kraj3 = QStringLiteral("kraj3");
inline const QString Port3 = QStringLiteral("Port3");
inline const QString port_id3 = QStringLiteral("port_id3");
inline const QString kod_portu3 = QStringLiteral("kod_portu3");
inline const QString Towar = QStringLiteral("Towar");
inline const QString kod_tow = QStringLiteral("kod_tow");
inline const QString kod_lad = QStringLiteral("kod_lad");
inline const QString waga_tow = QStringLiteral("waga_tow");
inline const QString liczba_o = QStringLiteral("liczba_o");
inline const QString liczba_p = QStringLiteral("liczba_p");
inline const QString liczba_w = QStringLiteral("liczba_w");
inline const QString Dopisz3 = QStringLiteral("Dopisz3");
inline const QString grid_przewozy = QStringLiteral("grid_przewozy");
inline const QString Usun3 = QStringLiteral("Usun3");
inline const QString Edycja3 = QStringLiteral("Edycja3");
inline const QString lbl_kraj3 = QStringLiteral("lbl_kraj3");
inline const QString lbl_Port3 = QStringLiteral("lbl_Port3");
inline const QString lbl_port_id3 = QStringLiteral("lbl_port_id3");
inline const QString lbl_Towar = QStringLiteral("lbl_Towar");
inline const QString lbl_kod_tow = QStringLiteral("lbl_kod_tow");
inline const QString lbl_kod_lad = QStringLiteral("lbl_kod_lad");
inline const QString lbl_kod_lad2 = QStringLiteral("lbl_kod_lad2");
inline const QString lbl_waga_tow = QStringLiteral("lbl_waga_tow");
inline const QString lbl_waga_tow2 = QStringLiteral("lbl_waga_tow2"); // "w tonach"
inline const QString lbl_jednostki = QStringLiteral("lbl_jednostki"); // "Liczba jednostek ładunkowych"
inline const QString lbl_liczba_o = QStringLiteral("lbl_liczba_o");
inline const QString lbl_liczba_p = QStringLiteral("lbl_liczba_p");
inline const QString lbl_liczba_w = QStringLiteral("lbl_liczba_w");
inline const QString lbl_razem = QStringLiteral("lbl_razem"); // "Razem - " and the totals

} // namespace kalvestra::ui::editor
