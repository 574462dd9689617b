# ls in columns over file names in several scripts, wide and combining ones among them.
dir=$(mktemp -d) || exit 1
cd "$dir" || exit 1
for name in café naïve.txt 'Ωmega' 'Ελληνικά.md' 'Привет' '日本語.txt' '中文目录' 'ファイル' \
            'emoji-😀.png' 'check-✓' 'e-acute-é.txt' 'noël.ogg' 'ñandú' 'Zürich.csv' 'plain.txt'; do
    : > "$name"
done
ls -C --color=never
cd / && rm -rf "$dir"
