# A systemd-style status list: bullets, check marks, the tree of a unit's processes, colours.
esc=$(printf '\033')
printf '%s[0;1;32m●%s[0m nginx.service - A high performance web server\n' "$esc" "$esc"
printf '     Loaded: loaded (/lib/systemd/system/nginx.service; enabled; preset: enabled)\n'
printf '     Active: %s[0;1;32mactive (running)%s[0m since Fri 2026-12-25 07:00:00 UTC; 1h ago\n' "$esc" "$esc"
printf '   Main PID: 812 (nginx)\n'
printf '     CGroup: /system.slice/nginx.service\n'
printf '             ├─812 "nginx: master process /usr/sbin/nginx"\n'
printf '             └─813 "nginx: worker process"\n'
printf '\n'
printf '[  %s[0;32mOK%s[0m  ] Started %s[0;1;39mnginx.service%s[0m - web server.\n' "$esc" "$esc" "$esc" "$esc"
printf '[%s[0;1;31mFAILED%s[0m] Failed to start %s[0;1;39mbluetooth.service%s[0m.\n' "$esc" "$esc" "$esc" "$esc"
printf '  ✓ network online   ✗ bluetooth   ⚠ low disk   • 3 jobs queued\n'
printf '%s[0;1;31m×%s[0m sshd.service - OpenBSD Secure Shell server\n' "$esc" "$esc"
