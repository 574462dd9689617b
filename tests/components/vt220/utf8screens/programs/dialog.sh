# A dialog box drawn by curses (line drawing, title, shadow) around text in several scripts.
dialog --backtitle 'Tidewire – Gerätekonsole' --title ' Überprüfung ✓ ' \
       --infobox 'Gerät bereit: 3 Ports\nΑλφα βήτα γάμμα\n日本語のテキスト\nnaïve café — ok' 9 44
