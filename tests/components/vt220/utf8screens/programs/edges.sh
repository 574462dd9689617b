# Wide characters at the right edge (they wrap whole), emoji, combining accents, box drawing.
x79=$(printf '%79s' '' | tr ' ' x)
x78=$(printf '%78s' '' | tr ' ' y)
printf '%s中文 wraps whole\n' "$x79"
printf '%s中 fits exactly\n' "$x78"
printf 'emoji 😀🎉 and ✅ between | bars |\n'
printf 'combining: e\314\201 a\314\210 n\314\203 o\314\202\314\201 done\n'
printf '┌──────┬──────┐\n│ left │ 右側 │\n╞══════╪══════╡\n│ ½ µ  │ Ωμ   │\n└──────┴──────┘\n'
